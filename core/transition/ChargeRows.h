#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/LargeArray.h"
#include "search/CandidateTable.h"
#include "search/RowMaker.h"
#include "transition/ChargeSearch.h"

namespace quorvel {

// The rows of one calculation in every charge case: the singly charged rows of a
// CandidateTable, untouched, and the rows of ListChargeCandidates for the same masses, in
// one list ordered as the table orders its own (the error field's text, then M1's), and
// where two rows agree in both, 1 -> 1 first and then the cases in the order of
// kChargeChangingCases. A charge row keeps only its display key, with its case in the
// key's last four bits (a positive M1's field leaves them free); its error and M2 are
// made again from M1 by the search's own step.
class ChargeRows {
 public:
  std::size_t size() const { return entries_.size(); }
  // Whether row `index` is one of the table's, and which.
  bool IsSingly(std::size_t index) const { return (entries_[index] & kChargeFlag) == 0; }
  std::size_t TableIndex(std::size_t index) const { return entries_[index]; }
  // The pair and case of a row that is not the table's.
  ChargeCandidate ChargeAt(std::size_t index) const;

  // The rows of `table` (a search for its own m* and M+) with those of the charge cases
  // whose error is below `tolerance`. Throws what ListChargeCandidates throws, leaving
  // `rows` as it was.
  static void Calculate(const CandidateTable& table, double tolerance, ChargeRows& rows);

 private:
  // Above every bit a display key uses.
  static constexpr std::uint64_t kChargeFlag = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kCaseBits = 0xF;

  double mstar_ = 0;
  // A table index, or kChargeFlag with the key of a charge row.
  LargeVector<std::uint64_t> entries_;
  const DisplayKeyCodec* codec_ = nullptr;
};

// The row of a charge case's pair written to `out` as RowMaker writes a table's: error,
// M1, M2, M1 - M2 and the apparent mass (m2/z2)^2 / (m1/z1) in extended precision, each
// padded or bare as `shape` says and joined by its joins; `out` must hold
// kCandidateRowCapacity bytes. Returns the length.
//   {0.0002, 78, 63, 2 -> 1}, padded -> "     0.000\t    78.000\t    63.000\t    15.000\t 101.769"
std::size_t PutChargeRow(const ChargeCandidate& row, const RowShape& shape, char separator,
                         char* out);

}  // namespace quorvel
