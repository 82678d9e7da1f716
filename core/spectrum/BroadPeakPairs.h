#pragma once

#include <optional>
#include <vector>

#include "spectrum/Spectrum.h"
#include "transition/ChargeSearch.h"

namespace quorvel::spectrum {

// A pair of a spectrum's peaks that may make a broad peak: M1 -> M2 in a charge case,
// the m* it gives, both intensities in per cent of the base peak, and the kinetic energy
// it releases (T0.5, eV) where a voltage was given and the release can be measured.
struct PeakPair {
  double m1 = 0;
  double m2 = 0;
  ChargeCase kind;
  double mstar = 0;
  double m1Percent = 0;
  double m2Percent = 0;
  std::optional<double> release;
};

// The pairs of the spectrum's whole-mass peaks (WholeMasses) whose m* lies within half
// the width of `broad` of its apex, closest first (then by M1): with `allCharges` in
// every charge case (1 -> 1 and kChargeChangingCases, a peak paired with itself where
// nothing dissociates), else 1 -> 1 only. With `volts` (the instrument's accelerating
// voltage) each pair that dissociates gets its T0.5 from the broad peak's width, the
// beam's own width at the apex (apex / ResolvingPower) taken off; nothing where the peak
// is no wider than that.
//   toluene's profile, broad peak 0.42 wide at 46.43, 8000 V -> 91 -> 65 (1 -> 1), 0.1 eV
std::vector<PeakPair> PairsExplaining(const Spectrum& spectrum, const Peak& broad, bool allCharges,
                                      std::optional<double> volts);

}  // namespace quorvel::spectrum
