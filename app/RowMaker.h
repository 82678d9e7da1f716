#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CandidateSearch.h"
#include "DisplayOrder.h"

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
// where its extended-precision value is formatted. Where a row is the row
// before with some whole numbers raised by less than what takes their unit digit past 9
// (as going down a list of consecutive masses), its text is that row's with those digits
// changed.
class RowMaker {
 public:
  explicit RowMaker(const CandidateTable& table, const RowShape& shape = RowShape());

  // The row of `index` written to `out`, which must hold kCandidateRowCapacity bytes;
  // returns its length.
  std::size_t Put(std::size_t index, char* out);

 private:
  // Makes the row afresh into row_.
  void Make(DisplayKey key);
  // Takes the row before with M1 raised by `step` (a key's unit digit) if the other fields
  // allow it; returns false, changing nothing, if they do not.
  bool Follow(DisplayKey key, std::int64_t step);

  const CandidateTable& table_;
  RowShape shape_;
  std::size_t width_;  // of a padded field; 0 for bare numbers
  double mstar_;
  char separator_;
  // The last row made, its values and where their unit digits stand.
  bool made_ = false;
  DisplayKey key_ = 0;
  std::int64_t m1_ = 0;
  std::int64_t m2_ = 0;
  std::int64_t loss_ = 0;
  std::size_t m1Unit_ = 0;
  std::size_t m2Unit_ = 0;
  std::size_t lossUnit_ = 0;
  std::size_t apparentStart_ = 0;
  std::size_t length_ = 0;
  int keyUnitShift_ = 0;
  char row_[kCandidateRowCapacity + 64]{};
};

}  // namespace quorvel
