#include "spectrum/BroadPeakPairs.h"

#include <algorithm>
#include <cmath>

#include "spectrum/Peaks.h"

namespace quorvel::spectrum {

std::vector<PeakPair> PairsExplaining(const Spectrum& spectrum, const Peak& broad, bool allCharges,
                                      std::optional<double> volts) {
  std::vector<PeakPair> pairs;
  const WholeMasses masses(spectrum);
  const std::vector<std::pair<std::int64_t, double>> ions[] = {masses.IonMasses(1),
                                                               masses.IonMasses(2)};
  const auto power = ResolvingPower(spectrum);
  const double reach = broad.width / 2;
  const auto consider = [&](const std::pair<std::int64_t, double>& first,
                            const std::pair<std::int64_t, double>& second, ChargeCase kind) {
    const auto m1 = static_cast<double>(first.first);
    const auto m2 = static_cast<double>(second.first);
    const double mstar = ApparentMass(m1, m2, kind.charges);
    if (!(std::fabs(mstar - broad.apex) <= reach)) {
      return;
    }
    PeakPair pair{m1,
                  m2,
                  kind,
                  mstar,
                  first.second,
                  second.second,
                  std::nullopt,
                  m1 / kind.charges.z1,
                  m2 / kind.charges.z2};
    if (volts && power && kind.dissociates) {
      pair.release =
          ReleaseFromMassWidth(m1, m2, kind.charges, *volts, broad.width, broad.apex / *power);
    }
    pairs.push_back(pair);
  };
  // The ions of `charge` with a peak; masses below 1 are none.
  const auto of = [&](int charge) -> const std::vector<std::pair<std::int64_t, double>>& {
    return ions[charge - 1];
  };
  // No ion is heavier than the molecule: floor(M+) + 2 as the search's masses, or where
  // the spectrum gives no M+, its heaviest whole-mass peak + 2.
  const auto& singly = masses.All();
  const std::int64_t heaviest =
      spectrum.mion ? *spectrum.mion + 2 : (singly.empty() ? 0 : singly.back().first + 2);
  std::vector<ChargeCase> kinds = {ChargeCase{{1, 1}, true}};
  if (allCharges) {
    kinds.insert(kinds.end(), kChargeChangingCases.begin(), kChargeChangingCases.end());
  }
  for (const ChargeCase& kind : kinds) {
    const auto& precursors = of(kind.charges.z1);
    const auto& products = of(kind.charges.z2);
    for (const auto& precursor : precursors) {
      if (precursor.first <= 0) {
        continue;
      }
      if (precursor.first > heaviest) {
        break;
      }
      if (!kind.dissociates) {
        // The same ion with another charge: its peak at its other m/z.
        const auto product = std::lower_bound(products.begin(), products.end(), precursor.first,
                                              [](const std::pair<std::int64_t, double>& entry,
                                                 std::int64_t m) { return entry.first < m; });
        if (product != products.end() && product->first == precursor.first) {
          consider(precursor, *product, kind);
        }
        continue;
      }
      for (const auto& product : products) {
        if (product.first <= 0) {
          continue;
        }
        if (product.first >= precursor.first) {
          break;
        }
        // Both ions read from one peak is no pair: m/z M1 / z1 and M2 / z2 must differ.
        if (precursor.first * kind.charges.z2 == product.first * kind.charges.z1) {
          continue;
        }
        consider(precursor, product, kind);
      }
    }
  }
  // Closest first, then by M1, then by M2, then in the order of the cases.
  std::stable_sort(pairs.begin(), pairs.end(), [&](const PeakPair& a, const PeakPair& b) {
    const double da = std::fabs(a.mstar - broad.apex);
    const double db = std::fabs(b.mstar - broad.apex);
    if (da != db) {
      return da < db;
    }
    return a.m1 != b.m1 ? a.m1 < b.m1 : a.m2 < b.m2;
  });
  return pairs;
}

}  // namespace quorvel::spectrum
