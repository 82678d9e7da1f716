#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "io/RecordWriter.h"
#include "search/DisplayOrder.h"

namespace quorvel {

// The rows of one calculation in display order, kept as one 8-byte display key per
// row; a row's text is made again from m* and the key whenever it is asked for, with
// the decimal separator that was in force when the calculation ran.
class CandidateTable {
 public:
  CandidateTable() : CandidateTable(0.0, '.') {}
  CandidateTable(double mstar, char decimalSeparator) : mstar_(mstar), codec_(decimalSeparator) {}

  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }
  double mstar() const { return mstar_; }
  // The M+ the rows were found for.
  double mion() const { return mion_; }
  const DisplayKeyCodec& codec() const { return codec_; }
  DisplayKey Key(std::size_t index) const { return keys_[index]; }
  std::string Row(std::size_t index) const;
  // The search's candidate of the row, made again from its key.
  Candidate CandidateAt(std::size_t index) const;
  // Row(index) written to `out`, which must hold kCandidateRowCapacity bytes; returns
  // its length. Rows one after another are made faster by a RowMaker.
  std::size_t PutRow(std::size_t index, char* out) const;
  // Hands every row to `writer` as a record, top to bottom, made on the fly.
  void WriteRecords(RecordWriter& writer) const;

  // Runs the search for m* and M+ with the current decimal separator and returns its
  // rows in display order. On a floating-point fault the rows found before it are put
  // into `table`, in display order, and the error is thrown on; any other error leaves
  // `table` empty.
  // `tolerance` is the search's (see ListCandidates).
  static void Calculate(double mstar, double mion, CandidateTable& table,
                        double tolerance = MatchTolerance);

 private:
  double mstar_;
  double mion_ = 0;
  DisplayKeyCodec codec_;
  DisplayKeys keys_;
};

}  // namespace quorvel
