#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FixedFormat.h"
#include "search/CandidateSearch.h"
#include "search/DisplayOrder.h"

namespace quorvel {

class CandidateTable;

// How the fields of a row are padded and joined. The window's rows pad each field with
// blanks to ten characters and join them with TABs; CSV and JSON want the numbers bare,
// joined by what stands between them there.
struct RowShape {
  static constexpr std::size_t kJoinCapacity = 16;
  struct Join {
    std::array<char, kJoinCapacity> text{};
    std::size_t size = 0;
  };

  RowShape() : RowShape(true, {"\t", "\t", "\t", "\t"}) {}
  RowShape(bool padded, const std::array<std::string_view, 4>& joins);

  bool padded;
  std::array<Join, 4> joins;  // after the error, M1, M2 and M1 - M2
};

// Makes the text of a table's rows from their display keys, one row after another. A
// row is PutCandidateRow's text of the search's candidate for the key, but made from what
// the row is: the error field and the M1 field come out of the key, M2 and M1 - M2 are
// whole numbers, and M2 * M2 / M1 is rounded by integer division except near a tie,
// where its extended-precision value is formatted. Where a key is the key before with
// the unit digit of M1 raised (as going down a list of consecutive masses), M1 is the
// mass before plus that step.
class RowMaker {
 public:
  explicit RowMaker(const CandidateTable& table, const RowShape& shape = RowShape());

  // The row of `index` written to `out`, which must hold kCandidateRowCapacity bytes;
  // returns its length.
  std::size_t Put(std::size_t index, char* out);

 private:
  // The fields of a row, in order.
  enum Field : std::size_t { kError, kParentMass, kFragmentMass, kLoss, kApparent, kFields };

  // Whether `key` is the last key with the unit digit of M1 raised, and if so its M1.
  bool FollowsLast(DisplayKey key, std::int64_t& m1) const;
  // Makes the row of the next M1 from the last one's fields where each whole number
  // keeps its digits but the unit digit, and the apparent mass is short; returns false,
  // changing nothing, where they do not.
  bool Follow(std::int64_t m1);
  // Makes the fields of `key`'s row of `m1` where every one is short; returns false where
  // one is not.
  bool MakeShort(DisplayKey key, std::int64_t m1);
  // Writes the row of `key` and `m1` field by field, whatever the fields are.
  std::size_t PutAnyRow(DisplayKey key, std::int64_t m1, char* out) const;

  const CandidateTable& table_;
  RowShape shape_;
  std::size_t width_;  // of a padded field; 0 for bare numbers
  double mstar_;
  char separator_;
  // The last row's key, its fields where they all are short, the whole numbers they show
  // and where the key holds the unit digit of M1.
  DisplayKey key_ = 0;
  bool short_ = false;
  std::array<ShortField, kFields> fields_{};
  std::int64_t m1_ = 0;
  std::int64_t m2_ = 0;
  int unitShift_ = 0;
};

}  // namespace quorvel
