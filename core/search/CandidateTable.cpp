#include "search/CandidateTable.h"

#include "Errors.h"
#include "RegionalSettings.h"
#include "search/RowMaker.h"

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

Candidate CandidateTable::CandidateAt(std::size_t index) const {
  return Evaluate(mstar_, static_cast<double>(codec_.ParentMassOf(keys_[index])));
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
  table.mion_ = mion;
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
    // Room for the block's keys without zeroing it (LargeArrayAllocator), and the memo
    // in a local of its own, which the stores of keys cannot touch.
    const std::size_t start = table.keys_.size();
    table.keys_.resize(start + block.size());
    DisplayKey* key = table.keys_.data() + start;
    DisplayKeyCodec::Memo local = memo;
    for (const Candidate& candidate : block) {
      *key++ = table.codec_.KeyOf(candidate, local);
    }
    memo = local;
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
