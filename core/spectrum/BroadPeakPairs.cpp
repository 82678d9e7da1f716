#include "spectrum/BroadPeakPairs.h"

#include <algorithm>
#include <cmath>

#include "spectrum/Peaks.h"

namespace quorvel::spectrum {

std::vector<PeakPair> PairsExplaining(const Spectrum& spectrum, const Peak& broad, bool allCharges,
                                      std::optional<double> volts) {
  std::vector<PeakPair> pairs;
  const WholeMasses masses(spectrum);
  const auto& all = masses.All();
  const auto power = ResolvingPower(spectrum);
  const double reach = broad.width / 2;
  const auto consider = [&](std::size_t i, std::size_t j, ChargeCase kind) {
    const auto m1 = static_cast<double>(all[i].first);
    const auto m2 = static_cast<double>(all[j].first);
    const double mstar = ApparentMass(m1, m2, kind.charges);
    if (!(std::fabs(mstar - broad.apex) <= reach)) {
      return;
    }
    PeakPair pair{m1, m2, kind, mstar, all[i].second, all[j].second, std::nullopt};
    if (volts && power && kind.dissociates) {
      pair.release =
          ReleaseFromMassWidth(m1, m2, kind.charges, *volts, broad.width, broad.apex / *power);
    }
    pairs.push_back(pair);
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].first <= 0) {
      continue;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (all[j].first <= 0) {
        continue;
      }
      consider(i, j, ChargeCase{{1, 1}, true});
      if (allCharges) {
        for (const ChargeCase& kind : kChargeChangingCases) {
          if (kind.dissociates) {
            consider(i, j, kind);
          }
        }
      }
    }
    if (allCharges) {
      for (const ChargeCase& kind : kChargeChangingCases) {
        if (!kind.dissociates) {
          consider(i, i, kind);
        }
      }
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [&](const PeakPair& a, const PeakPair& b) {
    const double da = std::fabs(a.mstar - broad.apex);
    const double db = std::fabs(b.mstar - broad.apex);
    return da != db ? da < db : a.m1 < b.m1;
  });
  return pairs;
}

}  // namespace quorvel::spectrum
