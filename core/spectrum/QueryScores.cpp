/*
 * Scores one query spectrum against many others and ties each score to its text name and its
 * Comparison field. The constructor turns the query into dense tables indexed by whole m/z and
 * works out its norms. Each record peak then goes through Add into a Sums, and Final turns those
 * sums into a score. The tables do not change after construction, so the state of a comparison
 * lives only in its Sums.
 */
#include "spectrum/QueryScores.h"

namespace quorvel::spectrum {

QueryScores::QueryScores(const Spectrum& query, const CompareOptions& options,
                         std::uint32_t highestMz)
    : intensityPower_(options.intensityPower), mzPower_(options.mzPower) {
  std::vector<Point> peaks = WholeMzPeaks(query, nullptr);
  // Written as a negation so that a NaN m/z is dropped too.
  std::erase_if(peaks, [](const Point& p) { return !(p.mz >= 1); });
  for (const Point& p : peaks) {
    // The cap at 4e9 keeps the conversion inside 32 bits.
    top_ = std::max(top_, static_cast<std::uint32_t>(std::min(p.mz, 4e9)));
  }
  // Query peaks above highestMz get no table entry but still count in the norms and in peaks_, so
  // they lower the forward scores.
  top_ = std::min(top_, highestMz);
  intensity_.assign(top_ + 1, 0);
  weighted_.assign(top_ + 1, 0);
  ratioWeight_.assign(top_ + 1, 0);
  for (const Point& p : peaks) {
    const double w =
        std::pow(p.mz, options.mzPower) * std::pow(p.intensity, options.intensityPower);
    normCos_ += p.intensity * p.intensity;
    normWeighted_ += w * w;
    normMf_ += p.mz * p.intensity;
    if (p.mz <= top_) {
      const auto m = static_cast<std::uint32_t>(p.mz);
      intensity_[m] = p.intensity;
      weighted_[m] = w;
      ratioWeight_[m] = p.mz * std::sqrt(p.intensity);
    }
  }
  peaks_ = static_cast<double>(peaks.size());
  mzPowered_.resize(static_cast<std::size_t>(highestMz) + 1);
  for (std::size_t m = 0; m < mzPowered_.size(); ++m) {
    mzPowered_[m] = std::pow(static_cast<double>(m), options.mzPower);
  }
}

double QueryScores::Final(const Sums& sums, Score score) const {
  // With no shared peak the divisors below may be 0.
  if (sums.shared == 0) {
    return 0;
  }
  switch (score) {
    case Score::kCosine:
    case Score::kModifiedCosine:
      return sums.dotCos / std::sqrt(normCos_ * sums.recordCos);
    case Score::kWeightedCosine:
      return sums.dotWeighted / std::sqrt(normWeighted_ * sums.recordWeighted);
    case Score::kMatchFactor:
    case Score::kReverseMatchFactor: {
      const bool reverse = score == Score::kReverseMatchFactor;
      const double n = reverse ? sums.shared : peaks_;
      // The reverse factor leaves out query peaks the record lacks. With equal query peaks at 50
      // and 60 and a record of the 50 alone, t1 is 1 in reverse and 50 / 110 = 0.45 forward.
      const double t1 =
          sums.dotMf * sums.dotMf / ((reverse ? sums.sharedMf : normMf_) * sums.recordMf);
      return MatchFactorOf(n, t1, sums.n2, sums.t2);
    }
  }
  return 0;
}

double QueryScores::Of(const std::vector<Point>& peaks, Score score) const {
  // I^b weighs the weighted cosine alone: for any other score it is not worked out (its
  // sums then hold nothing that counts).
  const bool weighted = score == Score::kWeightedCosine;
  Sums sums;
  for (const Point& p : peaks) {
    // A zero intensity would leave lastB at 0 and spoil the next ratio in Add.
    if (p.mz >= 1 && p.mz <= 4e9 && p.intensity > 0) {
      Add(sums, static_cast<std::uint32_t>(p.mz), p.intensity,
          weighted ? std::pow(p.intensity, intensityPower_) : 0, std::sqrt(p.intensity));
    }
  }
  return Final(sums, score);
}

const char* ScoreName(Score score) {
  switch (score) {
    case Score::kMatchFactor:
      return "match_factor";
    case Score::kReverseMatchFactor:
      return "reverse_match_factor";
    case Score::kCosine:
      return "cosine";
    case Score::kWeightedCosine:
      return "weighted_cosine";
    case Score::kModifiedCosine:
      return "modified_cosine";
  }
  return "match_factor";
}

std::optional<Score> ScoreNamed(std::string_view name) {
  // A new Score has to be listed here as well, or its name is not recognised.
  for (const auto score : {Score::kMatchFactor, Score::kReverseMatchFactor, Score::kCosine,
                           Score::kWeightedCosine, Score::kModifiedCosine}) {
    if (name == ScoreName(score)) {
      return score;
    }
  }
  return std::nullopt;
}

double ScoreOf(const Comparison& comparison, Score score) {
  switch (score) {
    case Score::kMatchFactor:
      return comparison.matchFactor;
    case Score::kReverseMatchFactor:
      return comparison.reverseMatchFactor;
    case Score::kCosine:
      return comparison.cosine;
    case Score::kWeightedCosine:
      return comparison.weightedCosine;
    case Score::kModifiedCosine:
      return comparison.modifiedCosine;
  }
  return comparison.matchFactor;
}

}  // namespace quorvel::spectrum
