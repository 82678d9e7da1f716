#include "ChargeSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvel {
namespace {

// The M2 that m* asks for at M1: z2 sqrt(m* M1 / z1).
double ProductMass(double mstar, double m1, Charges charges) {
  return charges.z2 * std::sqrt(mstar * m1 / charges.z1);
}

}  // namespace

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
      const auto m1 = static_cast<double>(m);
      const double asked = ProductMass(mstar, m1, kind.charges);
      const double m2 = kind.dissociates ? std::round(asked) : m1;
      const double error = std::fabs(asked - m2);
      if (error < tolerance && (!kind.dissociates || (m2 >= 1 && m2 < m1))) {
        accept(ChargeCandidate{error, m1, m2, kind});
      }
    }
  }
}

}  // namespace quorvel
