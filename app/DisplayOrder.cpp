#include "DisplayOrder.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "FixedFormat.h"
#include "StrMan.h"

namespace quorvel {
namespace {

// The M1 field is as wide as every number field of a row.
constexpr std::size_t kFieldWidth = TStringManager::kNumberFieldWidth;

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
  // The error field is "     0.ddd" (every error is at most 0.5): its digits after the
  // separator are thousandths.
  char text[kFixed3Capacity];
  DisplayKey thousandths = 0;
  if (!FastThousandths(candidate.error, thousandths)) {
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

  // The M1 field: blanks up to ten characters, then the text up to its separator.
  const std::size_t m1Length = FormatFixed3(candidate.m1, separator_, text);
  const std::size_t blanks = m1Length < kFieldWidth ? kFieldWidth - m1Length : 0;
  const std::size_t symbols = blanks + m1Length - 3;  // the decimals "000" left out
  if (symbols > static_cast<std::size_t>(kSymbols)) {
    throw std::logic_error("M1 field too wide for a display key: '" + std::string(text, m1Length) +
                           "'");
  }
  DisplayKey packed = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    const char c = i < blanks ? ' ' : text[i - blanks];
    packed = (packed << kSymbolBits) | rank_[static_cast<unsigned char>(c)];
  }
  packed <<= kSymbolBits * (kSymbols - symbols);
  return (thousandths << (kSymbolBits * kSymbols)) | packed;
}

double DisplayKeyCodec::ParentMassOf(DisplayKey key) const {
  // Digits rank in a row of ten, being consecutive bytes with nothing between them.
  const unsigned zero = rank_['0'];
  const unsigned minus = rank_['-'];
  const unsigned separator = rank_[static_cast<unsigned char>(separator_)];
  std::int64_t magnitude = 0;
  bool negative = false;
  for (int shift = kSymbolBits * (kSymbols - 1); shift >= 0; shift -= kSymbolBits) {
    const auto rank = static_cast<unsigned>(key >> shift) & 0xFU;
    if (rank == separator) {
      break;
    }
    if (rank - zero < 10) {
      magnitude = magnitude * 10 + (rank - zero);
    } else if (rank == minus) {
      negative = true;
    }
  }
  return static_cast<double>(negative ? -magnitude : magnitude);
}

void SortForDisplay(std::vector<DisplayKey>& keys) {
  // A least-significant-digit radix sort, 11 bits a pass: linear in the number of rows,
  // where comparison sorts are not. Passes over a digit that all keys share are skipped
  // (the top bits are zero in every key, the error field often in most).
  constexpr int kDigitBits = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
  constexpr int kKeyBits = 64;
  // Rows arrive in order of M1, which for a blank m* and masses below a million is
  // already display order.
  if (std::is_sorted(keys.begin(), keys.end())) {
    return;
  }
  // A short list sorts faster by comparison than by counting into 2048 buckets a pass.
  constexpr std::size_t kShortList = 512;
  if (keys.size() <= kShortList) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  // One reading of the keys counts every digit of every pass.
  constexpr int kPasses = (kKeyBits + kDigitBits - 1) / kDigitBits;
  std::vector<std::size_t> start(kPasses * kBuckets);
  for (const DisplayKey key : keys) {
    for (int pass = 0; pass < kPasses; ++pass) {
      ++start[pass * kBuckets + ((key >> (pass * kDigitBits)) & (kBuckets - 1))];
    }
  }
  std::vector<DisplayKey> scratch(keys.size());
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

}  // namespace quorvel
