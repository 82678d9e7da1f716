#include "search/RowMaker.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "FixedFormat.h"
#include "StrMan.h"
#include "search/CandidateTable.h"
#include "search/Thousandths.h"

namespace quorvel {
namespace {

constexpr std::size_t kWidth = TStringManager::kNumberFieldWidth;

// M2 * M2 / M1 in thousandths as the row's field rounds its extended-precision value
// (QuotientThousandths), for whole numbers below 2^32; false for others.
[[gnu::always_inline]] inline bool ApparentThousandths(std::int64_t m1, std::int64_t m2,
                                                       std::uint64_t& thousandths) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 32;
  if (m1 < 1 || m1 >= kLimit || m2 < 0 || m2 >= kLimit) {
    return false;
  }
  if (m2 == 0) {  // a blank m*: no division needed
    thousandths = 0;
    return true;
  }
  return QuotientThousandths(static_cast<std::uint64_t>(m2) * static_cast<std::uint64_t>(m2),
                             static_cast<std::uint64_t>(m1), thousandths);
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

// Apparent masses below 10^8 make short fields.
constexpr std::uint64_t kShortThousandths = kShortWholeLimit * 1000;

// Puts `join` at `out`; returns the end.
char* PutJoin(const RowShape::Join& join, char* out) {
  std::memcpy(out, join.text.data(), RowShape::kJoinCapacity);
  return out + join.size;
}

// The fields joined, written to `out`, which nothing else is read through: the fields
// and joins stay in registers between the stores.
std::size_t PutFields(const std::array<ShortField, 5>& fields,
                      const std::array<RowShape::Join, 4>& joins, char* __restrict out) {
  char* p = out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    p += fields[i].Put(p);
    if (i < joins.size()) {
      p = PutJoin(joins[i], p);
    }
  }
  return static_cast<std::size_t>(p - out);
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
      separator_(table.codec().separator()) {
  // The error field "     0.ddd" (an error is at most 0.5): only its decimals change.
  fields_[kError] = ShortField(0, DecimalTail(separator_, 0), width_);
}

bool RowMaker::FollowsLast(DisplayKey key, std::int64_t& m1) const {
  // Past the unit digit of M1 (the symbol before its separator) the key holds the same
  // symbols, and so the same error, where the difference has no bits below it.
  if (!short_ || key <= key_) {
    return false;
  }
  const DisplayKey difference = key - key_;
  const DisplayKey step = difference >> unitShift_;
  if ((difference & ((DisplayKey{1} << unitShift_) - 1)) != 0 ||
      step > 9 - fields_[kParentMass].Unit()) {
    return false;
  }
  m1 = m1_ + static_cast<std::int64_t>(step);
  return true;
}

bool RowMaker::Follow(std::int64_t m1) {
  const Candidate candidate = Evaluate(mstar_, static_cast<double>(m1));
  const auto m2 = static_cast<std::int64_t>(candidate.m2);
  const std::int64_t m2Step = m2 - m2_;
  const std::int64_t lossStep = (m1 - m1_) - m2Step;
  if (m2Step < 0 || m2Step > 9 - fields_[kFragmentMass].Unit() || lossStep < 0 ||
      lossStep > 9 - fields_[kLoss].Unit()) {
    return false;
  }
  // M2 = 0 again gives 0 again.
  if (m2 != 0 || m2_ != 0) {
    std::uint64_t thousandths = 0;
    if (!ApparentThousandths(m1, m2, thousandths) || thousandths >= kShortThousandths) {
      return false;
    }
    fields_[kApparent] =
        ShortField(thousandths / 1000, DecimalTail(separator_, thousandths % 1000), width_);
  }
  fields_[kParentMass].RaiseUnit(static_cast<std::uint64_t>(m1 - m1_));
  fields_[kFragmentMass].RaiseUnit(static_cast<std::uint64_t>(m2Step));
  fields_[kLoss].RaiseUnit(static_cast<std::uint64_t>(lossStep));
  m1_ = m1;
  m2_ = m2;
  return true;
}

bool RowMaker::MakeShort(DisplayKey key, std::int64_t m1) {
  constexpr auto kShortWhole = static_cast<std::int64_t>(kShortWholeLimit);
  const Candidate candidate = Evaluate(mstar_, static_cast<double>(m1));
  const auto m2 = static_cast<std::int64_t>(candidate.m2);
  const std::int64_t loss = m1 - m2;
  std::uint64_t thousandths = 0;
  // M2 is short with M1: where the loss is not negative it is at most M1.
  if (m1 < 0 || m1 >= kShortWhole || m2 < 0 || loss < 0 || loss >= kShortWhole ||
      !ApparentThousandths(m1, m2, thousandths) || thousandths >= kShortThousandths) {
    return false;
  }
  const std::uint32_t whole = DecimalTail(separator_, 0);
  fields_[kError].tail = DecimalTail(separator_, key >> DisplayKeyCodec::kErrorShift);
  fields_[kParentMass] = ShortField(static_cast<std::uint64_t>(m1), whole, width_);
  fields_[kFragmentMass] = ShortField(static_cast<std::uint64_t>(m2), whole, width_);
  fields_[kLoss] = ShortField(static_cast<std::uint64_t>(loss), whole, width_);
  fields_[kApparent] =
      ShortField(thousandths / 1000, DecimalTail(separator_, thousandths % 1000), width_);
  m1_ = m1;
  m2_ = m2;
  return true;
}

std::size_t RowMaker::Put(std::size_t index, char* out) {
  const DisplayKey key = table_.Key(index);
  std::int64_t m1 = 0;
  if (!FollowsLast(key, m1) || !Follow(m1)) {
    m1 = table_.codec().ParentMassOf(key);
    // The key's unit digit of M1 is the symbol before its separator, the last one used.
    unitShift_ = 4 * (std::countr_zero(key) / 4 + 1);
    short_ = MakeShort(key, m1);
    if (!short_) {
      return PutAnyRow(key, m1, out);
    }
  }
  key_ = key;
  return PutFields(fields_, shape_.joins, out);
}

std::size_t RowMaker::PutAnyRow(DisplayKey key, std::int64_t m1, char* out) const {
  // The error field "     0.ddd": an error is at most 0.5.
  char* p = out;
  p += PutShortField(0, DecimalTail(separator_, key >> DisplayKeyCodec::kErrorShift), width_, p);
  p = PutJoin(shape_.joins[0], p);
  p += PutWholeField(m1, separator_, width_, p);
  p = PutJoin(shape_.joins[1], p);
  // M1, M2 and M1 - M2 are whole numbers of at most ten digits: the extended-precision
  // difference of two of them is exact, and the same as the integers'.
  const Candidate candidate = Evaluate(mstar_, static_cast<double>(m1));
  const auto m2 = static_cast<std::int64_t>(candidate.m2);
  p += PutWholeField(m2, separator_, width_, p);
  p = PutJoin(shape_.joins[2], p);
  p += PutWholeField(m1 - m2, separator_, width_, p);
  p = PutJoin(shape_.joins[3], p);
  p += PutApparentField(candidate, m1, m2, separator_, width_, p);
  return static_cast<std::size_t>(p - out);
}

}  // namespace quorvel
