#include "search/DisplayOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>

#include "FixedFormat.h"
#include "StrMan.h"

namespace quorvel {
namespace {

// The M1 field is as wide as every number field of a row.
constexpr std::size_t kFieldWidth = TStringManager::kNumberFieldWidth;

static_assert(DisplayKeyCodec::kErrorShift == 48, "the error stands above the twelve symbols");

}  // namespace

DisplayKeyCodec::DisplayKeyCodec(char decimalSeparator) : separator_(decimalSeparator) {
  std::string alphabet = " -0123456789";
  alphabet.push_back(separator_);
  std::sort(alphabet.begin(), alphabet.end(), [](char a, char b) {
    return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
  });
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    rank_[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i + 1);
  }
}

DisplayKey DisplayKeyCodec::KeyOf(const Candidate& candidate) const {
  Memo memo;
  return KeyOf(candidate, memo);
}

DisplayKey DisplayKeyCodec::KeyOf(const Candidate& candidate, Memo& memo) const {
  // The error field is "     0.ddd" (every error is at most 0.5): its digits after the
  // separator are thousandths.
  DisplayKey thousandths = 0;
  if (!FastThousandths(candidate.error, thousandths)) {
    char text[kFixed3Capacity];
    const std::size_t length = FormatFixed3(candidate.error, separator_, text);
    if (length != 5 || text[0] != '0' || text[1] != separator_) {
      throw std::logic_error("unexpected error field '" + std::string(text, length) + "'");
    }
    thousandths = static_cast<DisplayKey>(text[2] - '0') * 100 +
                  static_cast<DisplayKey>(text[3] - '0') * 10 +
                  static_cast<DisplayKey>(text[4] - '0');
  }
  if (thousandths > 500) {
    throw std::logic_error("error of a row beyond 0.5");
  }
  return (thousandths << kErrorShift) | ParentMassKey(candidate.m1, memo);
}

namespace {

// The eight decimal digits of `value` (below 10^8) as nibbles, the last digit lowest: the
// text EightDigits makes, less '0' in each byte, its bytes turned round (the first digit
// highest) and closed up into nibbles.
std::uint64_t ToPackedDecimal(std::uint64_t value) {
  std::uint64_t bytes = __builtin_bswap64(EightDigits(value) - 0x3030303030303030);
  bytes = (bytes | (bytes >> 4)) & 0x00FF00FF00FF00FF;
  bytes = (bytes | (bytes >> 8)) & 0x0000FFFF0000FFFF;
  return (bytes | (bytes >> 16)) & 0xFFFFFFFF;
}

}  // namespace

DisplayKey DisplayKeyCodec::ParentMassKey(double m1, Memo& memo) const {
  // Adding to the unit digit keeps every other symbol while it stays below ten.
  const double step = m1 - memo.m1;
  if (step >= 0 && step <= 9 - memo.unit && memo.m1 >= 0) {
    const auto digits = static_cast<unsigned>(step);
    memo.m1 = m1;
    memo.unit += digits;
    memo.part += static_cast<DisplayKey>(digits) << memo.unitShift;
    return memo.part;
  }
  // A whole mass from 0 to 10^8: blanks, its digits, the separator, from the digits
  // as nibbles (digit d has the rank of '0' plus d).
  constexpr double kEightDigits = 1e8;
  if (m1 >= 0 && m1 < kEightDigits && std::trunc(m1) == m1) {
    const auto whole = static_cast<std::uint64_t>(m1);
    const auto digits = static_cast<int>(DigitCount(whole));
    const int blanks = std::max(0, static_cast<int>(kFieldWidth) - digits - 4);
    const int symbols = blanks + digits + 1;
    const DisplayKey ones = 0x111111111111;
    const DisplayKey digitMask = (DisplayKey{1} << (kSymbolBits * digits)) - 1;
    const DisplayKey digitPart = ToPackedDecimal(whole) + (ones & digitMask) * rank_['0'];
    DisplayKey packed = (ones & ((DisplayKey{1} << (kSymbolBits * blanks)) - 1)) * rank_[' '];
    packed = (((packed << (kSymbolBits * digits)) | (digitPart & digitMask)) << kSymbolBits) |
             rank_[static_cast<unsigned char>(separator_)];
    const int shift = kSymbolBits * (kSymbols - symbols);
    memo.m1 = m1;
    memo.part = packed << shift;
    memo.unitShift = shift + kSymbolBits;
    memo.unit = static_cast<unsigned>(whole % 10);
    return memo.part;
  }
  // The M1 field: blanks up to ten characters, then the text up to its separator. A
  // parent mass is a whole number, whose text is its digits and ".000" (a minus sign
  // before them unless it is zero).
  char text[kFixed3Capacity];
  std::size_t length = 0;
  constexpr double kWholeLimit = 1e15;
  if (std::trunc(m1) == m1 && std::fabs(m1) < kWholeLimit) {
    const auto whole = static_cast<std::int64_t>(m1);
    char* end = text;
    if (whole < 0) {
      *end++ = '-';
    }
    end = std::to_chars(end, text + sizeof text, whole < 0 ? -whole : whole).ptr;
    length = static_cast<std::size_t>(end - text) + 4;  // with the separator and "000"
  } else {
    length = FormatFixed3(m1, separator_, text);
  }
  const std::size_t blanks = length < kFieldWidth ? kFieldWidth - length : 0;
  const std::size_t symbols = blanks + length - 3;  // the decimals "000" left out
  if (symbols > static_cast<std::size_t>(kSymbols)) {
    FormatFixed3(m1, separator_, text);
    throw std::logic_error("M1 field too wide for a display key: '" + std::string(text, length) +
                           "'");
  }
  DisplayKey packed = 0;
  for (std::size_t i = 0; i < blanks; ++i) {
    packed = (packed << kSymbolBits) | rank_[' '];
  }
  for (std::size_t i = 0; i + 1 < symbols - blanks; ++i) {
    packed = (packed << kSymbolBits) | rank_[static_cast<unsigned char>(text[i])];
  }
  packed = (packed << kSymbolBits) | rank_[static_cast<unsigned char>(separator_)];
  const auto shift = static_cast<int>(kSymbolBits * (kSymbols - symbols));
  packed <<= shift;
  if (m1 >= 0 && std::trunc(m1) == m1 && length <= kFixed3Capacity) {
    memo.m1 = m1;
    memo.part = packed;
    memo.unitShift = shift + kSymbolBits;  // the symbol before the separator
    memo.unit = static_cast<unsigned>(text[length - 5] - '0');
  } else {
    memo.m1 = -1;
  }
  return packed;
}

namespace {

// A least-significant-digit radix sort, 11 bits a pass: linear in the number of keys,
// for any keys. Passes over a digit that all keys share are skipped (the top bits are
// zero in every key).
void RadixSort(DisplayKeys& keys) {
  constexpr int kDigitBits = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
  constexpr int kKeyBits = 64;
  // One reading of the keys counts every digit of every pass.
  constexpr int kPasses = (kKeyBits + kDigitBits - 1) / kDigitBits;
  std::vector<std::size_t> start(kPasses * kBuckets);
  for (const DisplayKey key : keys) {
    for (int pass = 0; pass < kPasses; ++pass) {
      ++start[pass * kBuckets + ((key >> (pass * kDigitBits)) & (kBuckets - 1))];
    }
  }
  DisplayKeys scratch(keys.size());
  for (int pass = 0; pass < kPasses; ++pass) {
    const int shift = pass * kDigitBits;
    const auto bucket = start.begin() + pass * kBuckets;
    if (bucket[(keys.front() >> shift) & (kBuckets - 1)] == keys.size()) {
      continue;
    }
    std::size_t offset = 0;
    for (auto count = bucket; count != bucket + kBuckets; ++count) {
      offset += std::exchange(*count, offset);
    }
    for (const DisplayKey key : keys) {
      scratch[bucket[(key >> shift) & (kBuckets - 1)]++] = key;
    }
    keys.swap(scratch);
  }
}

// Puts the keys into order of their error, keeping the order of keys with the same
// error (a counting sort on the top bits); returns where each error's keys begin, with
// the end of all after them.
std::vector<std::size_t> GroupByError(DisplayKeys& keys) {
  constexpr std::size_t kErrors = 501;  // thousandths 0 to 500
  std::vector<std::size_t> begin(kErrors + 1);
  for (const DisplayKey key : keys) {
    ++begin[(key >> DisplayKeyCodec::kErrorShift) + 1];
  }
  const bool oneError = std::any_of(begin.begin(), begin.end(),
                                    [&keys](std::size_t count) { return count == keys.size(); });
  std::partial_sum(begin.begin(), begin.end(), begin.begin());
  if (!oneError) {
    std::vector<std::size_t> next(begin.begin(), begin.end() - 1);
    DisplayKeys grouped(keys.size());
    for (const DisplayKey key : keys) {
      grouped[next[key >> DisplayKeyCodec::kErrorShift]++] = key;
    }
    keys.swap(grouped);
  }
  return begin;
}

// Merges the sorted neighbours [first, middle) and [middle, last) in place, with room for
// the shorter of the two in `buffer`.
void MergeRuns(DisplayKey* first, DisplayKey* middle, DisplayKey* last, DisplayKeys& buffer) {
  const auto left = static_cast<std::size_t>(middle - first);
  const auto right = static_cast<std::size_t>(last - middle);
  if (left <= right) {
    // The left run moves out; the merge fills from the front, never overtaking the right run.
    buffer.assign(first, middle);
    std::merge(buffer.begin(), buffer.end(), middle, last, first);
    return;
  }
  // The right run moves out; the merge fills from the back.
  buffer.assign(middle, last);
  std::merge(std::make_reverse_iterator(middle), std::make_reverse_iterator(first), buffer.rbegin(),
             buffer.rend(), std::make_reverse_iterator(last), std::greater<DisplayKey>());
}

// Sorts keys [first, last) that are a few ascending runs by merging the runs, shortest
// neighbours first. Returns false, having changed nothing, where there are more than
// kMaxRuns runs.
bool SortRuns(DisplayKey* first, DisplayKey* last, DisplayKeys& buffer) {
  constexpr std::size_t kMaxRuns = 16;
  std::vector<DisplayKey*> bounds{first};
  for (DisplayKey* key = first + 1; key < last; ++key) {
    if (*key < key[-1]) {
      if (bounds.size() == kMaxRuns) {
        return false;
      }
      bounds.push_back(key);
    }
  }
  bounds.push_back(last);
  while (bounds.size() > 2) {
    // Merging the neighbours with the shortest sum first keeps the moves near linear.
    std::size_t best = 0;
    for (std::size_t i = 1; i + 2 < bounds.size(); ++i) {
      if (bounds[i + 2] - bounds[i] < bounds[best + 2] - bounds[best]) {
        best = i;
      }
    }
    MergeRuns(bounds[best], bounds[best + 1], bounds[best + 2], buffer);
    bounds.erase(bounds.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  }
  return true;
}

// Sorts at most kShortListKeys keys. The rows of one error arrive in display order
// unless their M1 fields differ in shape (see SortForDisplay), so a stable sort on the
// error alone nearly always is the whole sort: two counting passes over its nine bits,
// with no branch that depends on a key, and the general sort only where the result is
// still out of order.
constexpr std::size_t kShortListKeys = 512;
void SortShortList(DisplayKey* first, DisplayKey* last) {
  const auto size = static_cast<std::size_t>(last - first);
  constexpr int kLowBits = 5;
  constexpr std::size_t kLow = std::size_t{1} << kLowBits;
  constexpr std::size_t kHigh = std::size_t{1} << 4;
  const auto low = [](DisplayKey key) {
    return static_cast<std::size_t>(key >> DisplayKeyCodec::kErrorShift) & (kLow - 1);
  };
  const auto high = [](DisplayKey key) {
    return static_cast<std::size_t>(key >> (DisplayKeyCodec::kErrorShift + kLowBits)) & (kHigh - 1);
  };
  std::array<std::size_t, kLow> lowStart{};
  std::array<std::size_t, kHigh> highStart{};
  for (const DisplayKey* key = first; key != last; ++key) {
    ++lowStart[low(*key)];
    ++highStart[high(*key)];
  }
  std::exclusive_scan(lowStart.begin(), lowStart.end(), lowStart.begin(), std::size_t{0});
  std::exclusive_scan(highStart.begin(), highStart.end(), highStart.begin(), std::size_t{0});
  std::array<DisplayKey, kShortListKeys> scratch;
  for (const DisplayKey* key = first; key != last; ++key) {
    scratch[lowStart[low(*key)]++] = *key;
  }
  for (std::size_t i = 0; i < size; ++i) {
    first[highStart[high(scratch[i])]++] = scratch[i];
  }
  if (!std::is_sorted(first, last)) {
    std::sort(first, last);
  }
}

// The number whose decimal digits are the nibbles of `bcd` (at most 16), by adding
// neighbours in pairs: digits to pairs, pairs to fours, fours to eights, eights to all.
std::uint64_t FromPackedDecimal(std::uint64_t bcd) {
  bcd = (bcd & 0x0F0F0F0F0F0F0F0F) + ((bcd >> 4) & 0x0F0F0F0F0F0F0F0F) * 10;
  bcd = (bcd & 0x00FF00FF00FF00FF) + ((bcd >> 8) & 0x00FF00FF00FF00FF) * 100;
  bcd = (bcd & 0x0000FFFF0000FFFF) + ((bcd >> 16) & 0x0000FFFF0000FFFF) * 10000;
  return (bcd & 0xFFFFFFFF) + (bcd >> 32) * 100000000;
}

}  // namespace

std::int64_t DisplayKeyCodec::ParentMassOf(DisplayKey key) const {
  // The symbols of a whole mass: blanks (the lowest rank, 1), a minus sign or not, the
  // digits, the separator, then empty nibbles up to the twelfth.
  constexpr DisplayKey kAllBlanks = 0x111111111111;
  constexpr int kKeyBits = 64;
  const DisplayKey symbols = key & ((DisplayKey{1} << kErrorShift) - 1);
  if (symbols == 0) {
    throw std::logic_error("display key without an M1 field");
  }
  const int blanks = std::countl_zero((symbols ^ kAllBlanks) << (kKeyBits - kErrorShift)) / 4;
  const int used = kSymbols - std::countr_zero(symbols) / kSymbolBits;
  const auto symbolAt = [symbols](int i) {
    return static_cast<unsigned>(symbols >> (kSymbolBits * (kSymbols - 1 - i))) & 0xFU;
  };
  const bool negative = symbolAt(blanks) == rank_['-'];
  const int first = blanks + (negative ? 1 : 0);
  const int digits = used - 1 - first;
  // The digits' nibbles, less the rank of '0' each, are the mass in packed decimal.
  const DisplayKey digitBits = (symbols >> (kSymbolBits * (kSymbols - used + 1))) &
                               ((DisplayKey{1} << (kSymbolBits * digits)) - 1);
  const std::uint64_t magnitude = FromPackedDecimal(
      digitBits - (kAllBlanks & ((DisplayKey{1} << (kSymbolBits * digits)) - 1)) * rank_['0']);
  return negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

void SortForDisplay(DisplayKeys& keys) {
  // Rows arrive in order of M1, which for a blank m* and masses below a million is
  // already display order.
  if (std::is_sorted(keys.begin(), keys.end())) {
    return;
  }
  if (keys.size() <= kShortListKeys) {
    SortShortList(keys.data(), keys.data() + keys.size());
    return;
  }
  // The rows of one error arrive in increasing order of M1, and so in display order
  // while the M1 fields keep one shape: whole numbers of the same count of digits and
  // sign. Across shapes the order is the text's ("1000000.000" before "999999.000"), so
  // the rows of an error are a few ascending runs, one a shape, which merge in linear
  // time. Where an error has many runs the keys take the general sort.
  const std::vector<std::size_t> begin = GroupByError(keys);
  DisplayKeys buffer;
  for (std::size_t error = 0; error + 1 < begin.size(); ++error) {
    if (begin[error + 1] - begin[error] > 1 &&
        !SortRuns(keys.data() + begin[error], keys.data() + begin[error + 1], buffer)) {
      RadixSort(keys);
      return;
    }
  }
}

}  // namespace quorvel
