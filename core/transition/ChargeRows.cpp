#include "transition/ChargeRows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <thread>

#include "FixedFormat.h"
#include "search/Thousandths.h"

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
  const DisplayKey key = entries_[index] & ~kChargeFlag;
  const auto m1 = static_cast<double>(codec_->ParentMassOf(key & ~kCaseBits));
  return EvaluateCharge(mstar_, m1, kChargeChangingCases[(key & kCaseBits) - 1]);
}

namespace {

// The display keys of one case's rows, with the case in their last bits, in display order.
DisplayKeys CaseKeys(const CandidateTable& table, double tolerance, std::size_t kind) {
  const ChargeCase& charge = kChargeChangingCases[kind];
  const DisplayKeyCodec& codec = table.codec();
  DisplayKeys keys;
  // About twice the tolerance of the masses tried make a row where M2 changes slowly.
  const auto tried = static_cast<double>(ChargeSpanOf(table.mstar(), table.mion(), charge).count());
  keys.reserve(static_cast<std::size_t>(std::min(tried, 2.2 * tolerance * tried + 1024)));
  DisplayKeyCodec::Memo memo;
  ListCaseCandidates(
      table.mstar(), table.mion(), charge,
      [&](const ChargeCandidate& row) {
        keys.push_back(codec.KeyOf(Candidate{row.error, row.m1, row.m2}, memo) | (kind + 1));
      },
      tolerance);
  SortForDisplay(keys);
  return keys;
}

}  // namespace

void ChargeRows::Calculate(const CandidateTable& table, double tolerance, ChargeRows& rows) {
  SpanOf(table.mstar(), table.mion());  // the checks of the masses, and of the span's size
  // The cases apart, the first (the charge separations, most of the rows) on a thread of
  // its own; then merged, the case deciding between equal keys.
  std::array<DisplayKeys, kChargeChangingCases.size()> cases;
  std::exception_ptr failed;
  std::thread first([&] {
    try {
      cases[0] = CaseKeys(table, tolerance, 0);
    } catch (...) {
      failed = std::current_exception();
    }
  });
  try {
    for (std::size_t kind = 1; kind < cases.size(); ++kind) {
      cases[kind] = CaseKeys(table, tolerance, kind);
    }
  } catch (...) {
    first.join();
    throw;
  }
  first.join();
  if (failed) {
    std::rethrow_exception(failed);
  }
  DisplayKeys charges;
  for (const DisplayKeys& keys : cases) {
    DisplayKeys merged(charges.size() + keys.size());
    std::merge(charges.begin(), charges.end(), keys.begin(), keys.end(), merged.begin());
    charges.swap(merged);
  }
  // The table's rows merged in, the table's row first where keys agree but for the case.
  LargeVector<std::uint64_t> entries(table.size() + charges.size());
  std::size_t next = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const DisplayKey key = table.Key(i);
    for (; next < charges.size() && (charges[next] & ~kCaseBits) < key; ++next) {
      entries[at++] = kChargeFlag | charges[next];
    }
    entries[at++] = i;
  }
  for (; next < charges.size(); ++next) {
    entries[at++] = kChargeFlag | charges[next];
  }
  rows.mstar_ = table.mstar();
  rows.codec_ = &table.codec();
  rows.entries_ = std::move(entries);
}

std::size_t PutChargeRow(const ChargeCandidate& row, const RowShape& shape, char separator,
                         char* out) {
  const std::size_t width = shape.padded ? 10 : 0;
  const auto m1 = static_cast<std::int64_t>(row.m1);
  const auto m2 = static_cast<std::int64_t>(row.m2);
  char* p = out;
  std::uint64_t error = 0;
  p += FastThousandths(row.error, error) ? PutThousandthsField(error, separator, width, p)
                                         : FormatFixed3Field(row.error, separator, width, p);
  p = PutJoin(shape.joins[0], p);
  p += PutWholeField(m1, separator, width, p);
  p = PutJoin(shape.joins[1], p);
  p += PutWholeField(m2, separator, width, p);
  p = PutJoin(shape.joins[2], p);
  p += PutWholeField(m1 - m2, separator, width, p);
  p = PutJoin(shape.joins[3], p);
  // (m2/z2)^2 / (m1/z1) = z1 m2^2 / (z2^2 m1), exactly as ApparentOf divides.
  const auto z1 = static_cast<std::uint64_t>(row.kind.charges.z1);
  const auto z2 = static_cast<std::uint64_t>(row.kind.charges.z2);
  std::uint64_t apparent = 0;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  const bool quick = m1 >= 1 && m1 <= kLimit && m2 >= 0 && m2 <= kLimit &&
                     QuotientThousandths(z1 * static_cast<std::uint64_t>(m2 * m2),
                                         z2 * z2 * static_cast<std::uint64_t>(m1), apparent);
  p += quick ? PutThousandthsField(apparent, separator, width, p)
             : FormatFixed3Field(ApparentOf(row), separator, width, p);
  return static_cast<std::size_t>(p - out);
}

}  // namespace quorvel
