/*
 * Finds the whole-mass pairs M1 -> M2 of the charge-changing cases that fit a given m*.
 * ListChargeCandidates walks the M1 values that ChargeSpanOf allows for a case, lets
 * EvaluateCharge work out M2 and the error, and hands on the rows within the tolerance.
 */
#include "ChargeSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvel {

ChargeCandidate EvaluateCharge(double mstar, double m1, ChargeCase kind) {
  const double asked = kind.charges.z2 * std::sqrt(mstar * m1 / kind.charges.z1);
  const double m2 = kind.dissociates ? std::round(asked) : m1;
  return ChargeCandidate{std::fabs(asked - m2), m1, m2, kind};
}

SearchSpan ChargeSpanOf(double mstar, double mion, ChargeCase kind) {
  const std::int64_t top = static_cast<std::int64_t>(std::floor(mion)) + 2;
  const double z1 = kind.charges.z1;
  const double z2 = kind.charges.z2;
  SearchSpan span;
  if (kind.dissociates) {
    // At M1 = m* z2^2 / z1 the M2 asked for equals M1, so a loss starts above it: m* 32 for 2 -> 2
    // starts at 65.
    span.first = static_cast<std::int64_t>(std::floor(mstar * z2 * z2 / z1)) + 1;
    span.last = top;
  } else {
    // m* = M z1 / z2^2 where nothing breaks apart.
    const double mass = mstar * z2 * z2 / z1;
    // The whole masses on either side of M: m* 23.1 for 1 -> 2 gives 92.4, so 92 and 93.
    span.first = static_cast<std::int64_t>(std::floor(mass));
    span.last = std::min(top, span.first + 1);
  }
  span.first = std::max<std::int64_t>(span.first, 1);
  if (span.last < span.first) {
    span = SearchSpan{};
  }
  return span;
}

void ListChargeCandidates(double mstar, double mion,
                          const std::function<void(const ChargeCandidate&)>& accept,
                          double tolerance) {
  SpanOf(mstar, mion);  // the checks of the masses, and of the span's size
  if (!(mstar > 0)) {
    return;
  }
  for (const ChargeCase& kind : kChargeChangingCases) {
    const SearchSpan span = ChargeSpanOf(mstar, mion, kind);
    for (std::int64_t m = span.first; m <= span.last; ++m) {
      const ChargeCandidate row = EvaluateCharge(mstar, static_cast<double>(m), kind);
      // Rounding can bring M2 up to M1, which would be no loss.
      if (row.error < tolerance && (!kind.dissociates || (row.m2 >= 1 && row.m2 < row.m1))) {
        accept(row);
      }
    }
  }
}

}  // namespace quorvel
