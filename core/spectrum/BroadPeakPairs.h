#pragma once

#include <optional>
#include <vector>

#include "spectrum/Spectrum.h"
#include "transition/ChargeSearch.h"

namespace quorvel::spectrum {

// A pair of a spectrum's peaks that may make a broad peak: M1 -> M2 (the ions' masses)
// in a charge case, the m/z at which each ion's peak was read (M1 / z1, M2 / z2), the m*
// it gives, both intensities in per cent of the base peak, and the kinetic energy it
// releases (T0.5, eV) where a voltage was given and the release can be measured.
struct PeakPair {
  double m1 = 0;
  double m2 = 0;
  ChargeCase kind;
  double mstar = 0;
  double m1Percent = 0;
  double m2Percent = 0;
  std::optional<double> release;
  double mz1 = 0;
  double mz2 = 0;
};

// The pairs of ions whose peaks the spectrum shows and whose m* lies within half the
// width of `broad` of its apex, closest first (then by M1): with `allCharges` in every
// charge case (1 -> 1 and kChargeChangingCases, an ion paired with itself where nothing
// dissociates), else 1 -> 1 only. An ion of mass M and charge z is looked for where it
// stands, at m/z M / z (WholeMasses::IonPercent): a doubly charged one of odd mass at a
// half mass, which only a spectrum with peaks there has; a pair is offered only where
// both ions' peaks are there, at two m/z, and no ion is heavier than floor(M+) + 2 (the
// heaviest whole-mass peak + 2 where the spectrum gives no M+).
//   peaks at 269 and 219 only -> no 269 -> 219 as 2+ -> 1+ (a 269++ would stand at 134.5) With
//   `volts` (the instrument's accelerating
// voltage) each pair that dissociates gets its T0.5 from the broad peak's width, the
// beam's own width at the apex (apex / ResolvingPower) taken off; nothing where the peak
// is no wider than that.
//   toluene's profile, broad peak 0.42 wide at 46.43, 8000 V -> 91 -> 65 (1 -> 1), 0.1 eV
std::vector<PeakPair> PairsExplaining(const Spectrum& spectrum, const Peak& broad, bool allCharges,
                                      std::optional<double> volts);

}  // namespace quorvel::spectrum
