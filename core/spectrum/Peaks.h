#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "spectrum/Spectrum.h"

namespace quorvel::spectrum {

// Puts a spectrum as read into its final form: points ascending by m/z with one point
// per m/z (the largest intensity where the file repeats one), continuous where `kind`
// says it is a profile, or where the file does not say and the points look like one
// (LooksLikeProfile), and for continuous data its peaks (FindPeaks). A list the file
// declares as peaks stays a list of peaks however close its m/z lie. Without `withPeaks`
// the peaks are not looked for (what needs only the points saves their memory).
void Finish(Spectrum& spectrum, DataKind kind, bool withPeaks = true);

// Whether points ascending by m/z, of which the file does not say what they are, have
// the shape of profile data: hundreds of them (200 or more), spaced about evenly (nine
// steps in ten within half to twice the median step, which is below 0.3), and rising and
// falling around apexes (at most one point in five higher than both its neighbours;
// among sticks about one in three is). 13 centroids 0.2 apart are none; a scan of 1,400
// points 0.05 apart over a few peaks is one.
bool LooksLikeProfile(const std::vector<Point>& points);

// The intensity of the base peak: the largest of the points, 0 where there are none.
double BasePeak(const std::vector<Point>& points);

// The peaks of profile points ascending by m/z: each local maximum at least 0.1 % of the
// largest point, standing out from the valleys on both sides by at least a quarter of
// its height, with its width at half height. A peak whose half height is not reached
// before a higher point ends its width there.
std::vector<Peak> FindPeaks(const std::vector<Point>& points);

// How far a point may lie from a whole mass and still count for it.
inline constexpr double kWholeMassReach = 0.4;
// How near n + 0.5 a peak lies that is read as an odd mass doubly charged.
inline constexpr double kHalfMassReach = 0.15;

// How strong a spectrum is at each whole mass, in per cent of its base peak. A point
// (or, for continuous data, a peak's apex) counts for the whole mass n when it lies
// within 0.4 of n and its intensity is above 0: a doubly charged ion at n + 0.5 counts
// for no whole mass, and neither does a zero placeholder. Several points of one whole
// mass count as the largest.
class WholeMasses {
 public:
  explicit WholeMasses(const Spectrum& spectrum);

  // The intensity at `mass` in per cent of the base peak, or nothing where the spectrum
  // shows no peak there.
  std::optional<double> Percent(std::int64_t mass) const;
  // Every whole mass with a peak, ascending, with its per cent.
  const std::vector<std::pair<std::int64_t, double>>& All() const { return masses_; }
  // The m/z of the strongest point (or apex) that counts for `mass`, as the file gives
  // it, or nothing where none does.
  std::optional<double> MeasuredMz(std::int64_t mass) const;
  // The intensity, in per cent of the base peak, of an ion of `mass` and `charge` (1 or
  // 2) where it stands, at m/z mass / charge: a whole m/z from the whole masses, a half
  // one (an odd mass doubly charged) from the points (or apexes) within kHalfMassReach of
  // n + 0.5. Nothing where the spectrum shows no peak there.
  //   a peak at 134.5 -> IonPercent(269, 2); one at 45 -> IonPercent(90, 2), IonPercent(45, 1)
  std::optional<double> IonPercent(std::int64_t mass, int charge) const;
  // Every mass whose ion of `charge` has a peak (IonPercent), ascending, with its per cent.
  std::vector<std::pair<std::int64_t, double>> IonMasses(int charge) const;

 private:
  // The entry of `mass`, or null.
  const std::pair<std::int64_t, double>* Find(std::int64_t mass) const;

  std::vector<std::pair<std::int64_t, double>> masses_;
  std::vector<double> mz_;  // of each entry of masses_
  // The peaks at half masses n + 0.5, by the odd mass 2n + 1 of their doubly charged ion.
  std::vector<std::pair<std::int64_t, double>> halves_;
};

// The resolving power m/dm of continuous data: the median of apex / width over its peaks
// of 5 % of the base peak or more, which are mostly ordinary ones. In a magnetic scan it
// stays about the same along the m/z scale, so an ordinary peak at m/z m is m / R wide.
// Nothing for a list of peaks, or where no peak has a width.
//   peaks 0.13 wide at 91, 0.093 at 65, 0.571 at 400 -> 700
std::optional<double> ResolvingPower(const Spectrum& spectrum);

// The peaks of continuous data that may be metastable: each at least three times as wide
// as an ordinary peak at its own m/z (its apex / ResolvingPower), and not a doubly
// charged ion, that is not within 0.15 of n + 0.5 while the whole mass 2n + 1 has a
// peak. Empty for a list of peaks. At a resolving power of 700 a peak of 0.24 at 46.4 is
// one (an ordinary one there is 0.066 wide), and one of 0.571 at 400 is none.
std::vector<Peak> MetastableCandidates(const Spectrum& spectrum);

// The peak of a profile whose half width reaches `mz` (the last of them), or null.
const Peak* PeakOver(const Spectrum& spectrum, double mz);

// Whether one of `candidates` lies at `mstar`: within half its width of its apex (and
// at least within 0.05).
bool BroadPeakAt(const std::vector<Peak>& candidates, double mstar);

}  // namespace quorvel::spectrum
