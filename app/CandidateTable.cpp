#include "CandidateTable.h"

#include "Errors.h"
#include "RegionalSettings.h"

namespace quorvel {

std::size_t CandidateTable::PutRow(std::size_t index, char* out) const {
  const Candidate candidate = Evaluate(mstar_, codec_.ParentMassOf(keys_[index]));
  return PutCandidateRow(out, candidate, codec_.separator());
}

void CandidateTable::WriteRecords(RecordWriter& writer) const {
  for (std::size_t i = 0; i < size(); ++i) {
    writer.End(PutRow(i, writer.Begin(kCandidateRowCapacity)));
  }
}

std::string CandidateTable::Row(std::size_t index) const {
  char row[kCandidateRowCapacity];
  return std::string(row, PutRow(index, row));
}

void CandidateTable::Calculate(double mstar, double mion, CandidateTable& table, double tolerance) {
  table = CandidateTable(mstar, DecimalSeparator());
  const SearchSpan span = SpanOf(mstar, mion);
  // A blank m* accepts every parent mass; otherwise about one in seven is accepted.
  table.keys_.reserve(static_cast<std::size_t>(mstar == 0 ? span.count() : span.count() / 6));
  const auto keep = [&table](const Candidate& candidate) {
    table.keys_.push_back(table.codec_.KeyOf(candidate));
  };
  try {
    ListCandidates(mstar, mion, keep, tolerance);
  } catch (const FloatingPointError&) {
    SortForDisplay(table.keys_);
    throw;
  }
  SortForDisplay(table.keys_);
}

}  // namespace quorvel
