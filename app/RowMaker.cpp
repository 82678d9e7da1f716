#include "RowMaker.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "CandidateTable.h"
#include "FixedFormat.h"
#include "StrMan.h"

namespace quorvel {
namespace {

constexpr std::size_t kWidth = TStringManager::kNumberFieldWidth;

// The unit digit of a whole field that ends at `end`: the one before ".000".
constexpr std::size_t kUnitFromEnd = 5;

unsigned DigitAt(const char* row, std::size_t at) {
  return static_cast<unsigned>(row[at] - '0');
}

// M2 * M2 / M1 in thousandths as the row's field rounds its extended-precision value,
// from two integer divisions where they decide it. For whole numbers below 2^32 that
// value lies within 2^-64 of the exact quotient, below 2^32 itself, and its first
// rounding, to 18 digits, moves it by at most 5e-9: together less than 1e-5 of a
// thousandth. So wherever the exact quotient lies further than that from a half
// thousandth, it rounds as the value does. On a half exactly, the quotient has at most
// ten integer digits and four decimals, and is within half a step of 18 digits of the
// value: the first stage gives back its digits, and the cut after the third decimal
// rounds the 5 up. Returns false near a half but not on it, and outside those numbers.
bool ApparentThousandths(std::int64_t m1, std::int64_t m2, std::uint64_t& thousandths) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 32;
  if (m1 < 1 || m1 >= kLimit || m2 < 0 || m2 >= kLimit) {
    return false;
  }
  const auto divisor = static_cast<std::uint64_t>(m1);
  const auto square = static_cast<std::uint64_t>(m2) * static_cast<std::uint64_t>(m2);
  // The quotient in thousandths, cut, and the fraction of a thousandth left, rest / divisor:
  // in one division where the square in thousandths fits the word.
  std::uint64_t cut = 0;
  std::uint64_t rest = 0;
  if (square <= std::numeric_limits<std::uint64_t>::max() / 1000) {
    cut = square * 1000 / divisor;
    rest = square * 1000 - cut * divisor;
  } else {
    const std::uint64_t whole = square / divisor;
    const std::uint64_t scaled = (square - whole * divisor) * 1000;
    const std::uint64_t decimals = scaled / divisor;
    cut = whole * 1000 + decimals;
    rest = scaled - decimals * divisor;
  }
  // |rest / divisor - 1/2| against 1e-5, in integers.
  const std::uint64_t twice = 2 * rest;
  const std::uint64_t fromHalf = twice > divisor ? twice - divisor : divisor - twice;
  if (fromHalf != 0 && fromHalf <= divisor / 50000 + 1) {
    return false;
  }
  thousandths = cut + (twice >= divisor ? 1 : 0);
  return true;
}

// The apparent mass's field at `out`, `width` wide at least; returns its length.
std::size_t PutApparentField(const Candidate& candidate, std::int64_t m1, std::int64_t m2,
                             char separator, std::size_t width, char* out) {
  std::uint64_t thousandths = 0;
  if (ApparentThousandths(m1, m2, thousandths)) {
    return PutThousandthsField(thousandths, separator, width, out);
  }
  return FormatFixed3Field(ApparentMassOf(candidate), separator, width, out);
}

// Puts `join` at `out`; returns the end.
char* PutJoin(const RowShape::Join& join, char* out) {
  std::memcpy(out, join.text.data(), RowShape::kJoinCapacity);
  return out + join.size;
}

}  // namespace

RowShape::RowShape(bool padded, const std::array<std::string_view, 4>& joins) : padded(padded) {
  for (std::size_t i = 0; i < joins.size(); ++i) {
    this->joins[i].size = std::min(joins[i].size(), kJoinCapacity);
    std::memcpy(this->joins[i].text.data(), joins[i].data(), this->joins[i].size);
  }
}

RowMaker::RowMaker(const CandidateTable& table, const RowShape& shape)
    : table_(table),
      shape_(shape),
      width_(shape.padded ? kWidth : 0),
      mstar_(table.mstar()),
      separator_(table.codec().separator()) {}

std::size_t RowMaker::Put(std::size_t index, char* out) {
  const DisplayKey key = table_.Key(index);
  bool followed = false;
  if (made_ && m1_ >= 0 && key > key_) {
    const DisplayKey difference = key - key_;
    const DisplayKey step = difference >> keyUnitShift_;
    followed = (difference & ((DisplayKey{1} << keyUnitShift_) - 1)) == 0 &&
               step <= 9 - DigitAt(row_, m1Unit_) && Follow(key, static_cast<std::int64_t>(step));
  }
  if (!followed) {
    Make(key);
  }
  // Most rows are copied in a store of constant size.
  constexpr std::size_t kShortRow = 64;
  static_assert(kCandidateRowCapacity >= kShortRow);
  if (length_ <= kShortRow) {
    std::memcpy(out, row_, kShortRow);
  } else {
    std::memcpy(out, row_, length_);
  }
  return length_;
}

void RowMaker::Make(DisplayKey key) {
  // The error field "     0.ddd": an error is at most 0.5.
  const std::uint64_t thousandths = key >> DisplayKeyCodec::kErrorShift;
  char* p = row_;
  p += PutShortField(0, DecimalTail(separator_, thousandths), width_, p);
  p = PutJoin(shape_.joins[0], p);
  double m1 = 0;
  p += table_.codec().PutParentMassField(key, p, m1, shape_.padded);
  m1Unit_ = static_cast<std::size_t>(p - row_) - kUnitFromEnd;
  p = PutJoin(shape_.joins[1], p);
  // M1, M2 and M1 - M2 are whole numbers of at most ten digits: the extended-precision
  // difference of two of them is exact, and the same as the integers'.
  const Candidate candidate = Evaluate(mstar_, m1);
  m1_ = static_cast<std::int64_t>(m1);
  m2_ = static_cast<std::int64_t>(candidate.m2);
  loss_ = m1_ - m2_;
  p += PutWholeField(m2_, separator_, width_, p);
  m2Unit_ = static_cast<std::size_t>(p - row_) - kUnitFromEnd;
  p = PutJoin(shape_.joins[2], p);
  p += PutWholeField(loss_, separator_, width_, p);
  lossUnit_ = static_cast<std::size_t>(p - row_) - kUnitFromEnd;
  p = PutJoin(shape_.joins[3], p);
  apparentStart_ = static_cast<std::size_t>(p - row_);
  p += PutApparentField(candidate, m1_, m2_, separator_, width_, p);
  length_ = static_cast<std::size_t>(p - row_);
  // The key's unit digit of M1 is the symbol before its separator, the last one used.
  const int unused = std::countr_zero(key) / 4;
  keyUnitShift_ = 4 * (unused + 1);
  key_ = key;
  made_ = true;
}

bool RowMaker::Follow(DisplayKey key, std::int64_t step) {
  const std::int64_t m1 = m1_ + step;
  const Candidate candidate = Evaluate(mstar_, static_cast<double>(m1));
  const auto m2 = static_cast<std::int64_t>(candidate.m2);
  const std::int64_t m2Step = m2 - m2_;
  const std::int64_t lossStep = step - m2Step;
  if (m2Step < 0 || m2Step > 9 - DigitAt(row_, m2Unit_) || loss_ < 0 || lossStep < 0 ||
      lossStep > 9 - DigitAt(row_, lossUnit_)) {
    return false;
  }
  row_[m1Unit_] = static_cast<char>(row_[m1Unit_] + step);
  row_[m2Unit_] = static_cast<char>(row_[m2Unit_] + m2Step);
  row_[lossUnit_] = static_cast<char>(row_[lossUnit_] + lossStep);
  // M2 = 0 again gives 0 again; otherwise the field is made anew.
  if (m2 != 0 || m2_ != 0) {
    length_ = apparentStart_ +
              PutApparentField(candidate, m1, m2, separator_, width_, row_ + apparentStart_);
  }
  m1_ = m1;
  m2_ = m2;
  loss_ += lossStep;
  key_ = key;
  return true;
}

}  // namespace quorvel
