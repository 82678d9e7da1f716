#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "spectrum/Similarity.h"
#include "spectrum/Spectrum.h"

namespace quorvel::spectrum {

// The scores a search may rank by. A fast scorer ranks by the modified cosine as by the
// plain one: the peaks of an analogue shifted by the M+'s difference count only where
// a hit is compared whole (Compare).
enum class Score { kMatchFactor, kReverseMatchFactor, kCosine, kWeightedCosine, kModifiedCosine };

// The name of a score as --score and the window write it ("match_factor", "cosine",
// ...), and the score of a name (nothing for another name).
const char* ScoreName(Score score);
std::optional<Score> ScoreNamed(std::string_view name);
// Comparison's value of `score`.
double ScoreOf(const Comparison& comparison, Score score);

// One query scored against many spectra on whole m/z, one pass over each spectrum's
// peaks and no allocation: the query's peaks (WholeMzPeaks) on dense tables by whole m/z,
// its norms worked out once. For spectra compared on whole m/z (a query whose masses
// are not accurate) the scores are Compare's, but for rounding and the modified cosine.
class QueryScores {
 public:
  // m^a is kept in a table up to `highestMz` (the spectra's highest whole m/z, where it is
  // known), worked out for each peak above it.
  QueryScores(const Spectrum& query, const CompareOptions& options, std::uint32_t highestMz);

  // The running sums of one spectrum.
  struct Sums {
    double recordCos = 0;
    double recordWeighted = 0;
    double recordMf = 0;
    double dotCos = 0;
    double dotWeighted = 0;
    double dotMf = 0;
    double sharedMf = 0;  // the query's part of its match-factor norm on shared m/z
    double shared = 0;
    double t2 = 0;
    double n2 = 0;
    double lastA = 0;
    double lastB = 0;
  };
  // Adds a peak of the spectrum (ascending whole m/z, from 1): its intensity i, i^b and
  // sqrt(i).
  void Add(Sums& sums, std::uint32_t mz, double i, double powered, double root) const {
    const double m = mz;
    const double w = (mz < mzPowered_.size() ? mzPowered_[mz] : std::pow(m, mzPower_)) * powered;
    sums.recordCos += i * i;
    sums.recordWeighted += w * w;
    sums.recordMf += m * i;
    if (mz <= top_ && intensity_[mz] > 0) {
      sums.dotCos += intensity_[mz] * i;
      sums.dotWeighted += weighted_[mz] * w;
      const double wa = ratioWeight_[mz];
      const double wb = m * root;
      // sqrt(m Ia) sqrt(m Ib), where the ratios below weigh by m sqrt(I).
      sums.dotMf += wa * wb / m;
      sums.sharedMf += m * intensity_[mz];
      if (sums.shared > 0) {
        const double r = (wa / sums.lastA) / (wb / sums.lastB);
        sums.t2 += std::min(r, 1 / r);
        sums.n2 += 1;
      }
      sums.shared += 1;
      sums.lastA = wa;
      sums.lastB = wb;
    }
  }
  // The spectrum's score from its sums.
  double Final(const Sums& sums, Score score) const;
  // A spectrum's score: `peaks` its compared peaks on whole m/z (WholeMzPeaks).
  double Of(const std::vector<Point>& peaks, Score score) const;
  double IntensityPower() const { return intensityPower_; }

 private:
  std::uint32_t top_ = 0;  // the query's highest whole m/z
  std::vector<double> intensity_;
  std::vector<double> weighted_;     // m^a I^b
  std::vector<double> ratioWeight_;  // m sqrt(I)
  std::vector<double> mzPowered_;    // m^a, for every m/z up to highestMz
  double normCos_ = 0;
  double normWeighted_ = 0;
  double normMf_ = 0;
  double peaks_ = 0;
  double intensityPower_ = 0.6;
  double mzPower_ = 3;
};

}  // namespace quorvel::spectrum
