#include "CandidateTable.h"

#include "Errors.h"
#include "RegionalSettings.h"
#include "RowMaker.h"

namespace quorvel {

std::size_t CandidateTable::PutRow(std::size_t index, char* out) const {
  return RowMaker(*this).Put(index, out);
}

void CandidateTable::WriteRecords(RecordWriter& writer) const {
  RowMaker rows(*this);
  for (std::size_t i = 0; i < size(); ++i) {
    writer.End(rows.Put(i, writer.Begin(kCandidateRowCapacity)));
  }
}

std::string CandidateTable::Row(std::size_t index) const {
  char row[kCandidateRowCapacity];
  return std::string(row, PutRow(index, row));
}

void CandidateTable::Calculate(double mstar, double mion, CandidateTable& table, double tolerance) {
  // The table is used again: its codec while the separator stays, and the room of its
  // keys up to a megabyte, so that calculation after calculation (a batch) allocates
  // nothing.
  const char separator = DecimalSeparator();
  if (table.codec_.separator() != separator) {
    table.codec_ = DisplayKeyCodec(separator);
  }
  table.mstar_ = mstar;
  constexpr std::size_t kKeptKeys = std::size_t{1} << 17;
  if (table.keys_.capacity() > kKeptKeys) {
    table.keys_ = DisplayKeys();
  }
  table.keys_.clear();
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
