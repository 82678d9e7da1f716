#include "CandidateTable.h"

#include "Errors.h"
#include "RegionalSettings.h"
#include "StrMan.h"

namespace quorvel {

std::size_t CandidateTable::PutRow(std::size_t index, char* out) const {
  // The M1 field comes out of the key, and M1 with it, after the error field and its TAB.
  constexpr std::size_t kM1Field = TStringManager::kNumberFieldWidth + 1;
  const DisplayKey key = keys_[index];
  double m1 = 0;
  const std::size_t m1Length = codec_.PutParentMassField(key, out + kM1Field, m1);
  const Candidate candidate = Evaluate(mstar_, m1);
  return PutAcceptedRow(out, candidate, key >> DisplayKeyCodec::kErrorShift, m1Length,
                        codec_.separator());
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
  // Room for every parent mass: pages the rows do not fill are never touched, so they
  // take no memory, and the keys are never moved.
  table.keys_.reserve(static_cast<std::size_t>(span.count()));
  DisplayKeyCodec::Memo memo;
  const auto keep = [&table, &memo](std::span<const Candidate> block) {
    for (const Candidate& candidate : block) {
      table.keys_.push_back(table.codec_.KeyOf(candidate, memo));
    }
  };
  try {
    ListCandidateBlocks(mstar, mion, keep, tolerance);
  } catch (const FloatingPointError&) {
    SortForDisplay(table.keys_);
    throw;
  }
  SortForDisplay(table.keys_);
}

}  // namespace quorvel
