#include "transition/ChargeSearch.h"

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
    span.first = static_cast<std::int64_t>(std::floor(mstar * z2 * z2 / z1)) + 1;
    span.last = top;
  } else {
    // m* = M z1 / z2^2 where nothing breaks apart.
    const double mass = mstar * z2 * z2 / z1;
    span.first = static_cast<std::int64_t>(std::floor(mass));
    span.last = std::min(top, span.first + 1);
  }
  span.first = std::max<std::int64_t>(span.first, 1);
  if (span.last < span.first) {
    span = SearchSpan{};
  }
  return span;
}

void ListCaseCandidates(double mstar, double mion, ChargeCase kind,
                        const std::function<void(const ChargeCandidate&)>& accept,
                        double tolerance) {
  const SearchSpan span = ChargeSpanOf(mstar, mion, kind);
  if (!(mstar > 0) || span.count() <= 0) {
    return;
  }
  const auto tryMass = [&](std::int64_t m) {
    const ChargeCandidate row = EvaluateCharge(mstar, static_cast<double>(m), kind);
    if (row.error < tolerance && (!kind.dissociates || (row.m2 >= 1 && row.m2 < row.m1))) {
      accept(row);
    }
  };
  if (!kind.dissociates) {
    for (std::int64_t m = span.first; m <= span.last; ++m) {
      tryMass(m);
    }
    return;
  }
  // The M1 at which m* asks for the product mass `asked`: z1 (asked / z2)^2 / m*. An M1
  // is accepted only within the tolerance of a whole M2, so only the M1 between those of
  // M2 - tolerance and M2 + tolerance are tried, two more on each side for the rounding of
  // these bounds; each M1 once, in increasing order.
  const double z1 = kind.charges.z1;
  const double z2 = kind.charges.z2;
  const auto parentFor = [&](double asked) { return z1 * (asked / z2) * (asked / z2) / mstar; };
  const double lowest = EvaluateCharge(mstar, static_cast<double>(span.first), kind).m2;
  const double highest = EvaluateCharge(mstar, static_cast<double>(span.last), kind).m2;
  std::int64_t next = span.first;
  for (double m2 = std::max(1.0, lowest - 1); m2 <= highest + 1 && next <= span.last; ++m2) {
    const auto from = static_cast<std::int64_t>(std::floor(parentFor(m2 - tolerance))) - 2;
    const auto to = static_cast<std::int64_t>(std::ceil(parentFor(m2 + tolerance))) + 2;
    for (std::int64_t m = std::max(from, next); m <= std::min(to, span.last); ++m) {
      tryMass(m);
    }
    next = std::max(next, to + 1);
  }
}

void ListChargeCandidates(double mstar, double mion,
                          const std::function<void(const ChargeCandidate&)>& accept,
                          double tolerance) {
  SpanOf(mstar, mion);  // the checks of the masses, and of the span's size
  for (const ChargeCase& kind : kChargeChangingCases) {
    ListCaseCandidates(mstar, mion, kind, accept, tolerance);
  }
}

}  // namespace quorvel
