/*
 * Puts the table's rows and those of the charge-changing cases into one list ordered by display
 * key. Calculate keeps just a key and a case for each charge row and merges by index; ChargeAt
 * computes such a row anew when it is asked for, and PutChargeRow writes a row as text. The rows
 * hold a pointer to the table's codec, which must outlive them.
 */
#include "ChargeRows.h"

#include <algorithm>
#include <cstring>

#include "FixedFormat.h"

namespace quorvel {
namespace {

// The apparent mass of a charge case's pair in extended precision: (m2/z2)^2 / (m1/z1).
long double ApparentOf(const ChargeCandidate& row) {
  const long double m1 = row.m1;
  const long double m2 = row.m2;
  const long double z1 = row.kind.charges.z1;
  const long double z2 = row.kind.charges.z2;
  return m2 * m2 * z1 / (m1 * z2 * z2);
}

char* PutJoin(const RowShape::Join& join, char* out) {
  std::memcpy(out, join.text.data(), join.size);
  return out + join.size;
}

}  // namespace

ChargeCandidate ChargeRows::ChargeAt(std::size_t index) const {
  // Only for flagged entries: an unflagged one is a table index, which the mask would pass on
  // unchanged as a place in charges_.
  const Entry& entry = charges_[entries_[index] & ~kChargeFlag];
  const double m1 = static_cast<double>(codec_->ParentMassOf(entry.key));
  return EvaluateCharge(mstar_, m1, kChargeChangingCases[entry.kind]);
}

void ChargeRows::Calculate(const CandidateTable& table, double tolerance, ChargeRows& rows) {
  std::vector<Entry> charges;
  const DisplayKeyCodec& codec = table.codec();
  ListChargeCandidates(
      table.mstar(), table.mion(),
      [&](const ChargeCandidate& row) {
        // All three fields are compared, since 2 -> 1 stands for two cases: a dication that breaks
        // apart and one that catches an electron.
        const auto kind = static_cast<std::uint8_t>(
            std::find_if(kChargeChangingCases.begin(), kChargeChangingCases.end(),
                         [&](const ChargeCase& c) {
                           return c.charges.z1 == row.kind.charges.z1 &&
                                  c.charges.z2 == row.kind.charges.z2 &&
                                  c.dissociates == row.kind.dissociates;
                         }) -
            kChargeChangingCases.begin());
        charges.push_back(Entry{codec.KeyOf(Candidate{row.error, row.m1, row.m2}), kind});
      },
      tolerance);
  std::stable_sort(charges.begin(), charges.end(),
                   [](const Entry& a, const Entry& b) { return a.key < b.key; });
  // The two lists merged, the table's row first where keys agree.
  std::vector<std::uint64_t> entries;
  entries.reserve(table.size() + charges.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const DisplayKey key = table.Key(i);
    // Table keys 3, 5 and charge keys 3, 4 give table 0, charge 0, charge 1, table 1.
    for (; next < charges.size() && charges[next].key < key; ++next) {
      entries.push_back(kChargeFlag | next);
    }
    entries.push_back(i);
  }
  for (; next < charges.size(); ++next) {
    entries.push_back(kChargeFlag | next);
  }
  // Changed only now, so an exception during the search leaves the rows as they were.
  rows.mstar_ = table.mstar();
  rows.codec_ = &codec;
  rows.charges_ = std::move(charges);
  rows.entries_ = std::move(entries);
}

std::size_t PutChargeRow(const ChargeCandidate& row, const RowShape& shape, char separator,
                         char* out) {
  const std::size_t width = shape.padded ? 10 : 0;
  char* p = out;
  p += FormatFixed3Field(row.error, separator, width, p);
  p = PutJoin(shape.joins[0], p);
  p += FormatFixed3Field(row.m1, separator, width, p);
  p = PutJoin(shape.joins[1], p);
  p += FormatFixed3Field(row.m2, separator, width, p);
  p = PutJoin(shape.joins[2], p);
  p += FormatFixed3Field(row.m1 - row.m2, separator, width, p);
  p = PutJoin(shape.joins[3], p);
  // Computed from the whole masses, not the m* searched for: 78 -> 63 as 2 -> 1 gives 2 * 63 * 63
  // / 78 = 101.769.
  p += FormatFixed3Field(ApparentOf(row), separator, width, p);
  return static_cast<std::size_t>(p - out);
}

}  // namespace quorvel
