#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Sticks.h"
#include "spectrum/QueryScores.h"
#include "spectrum/Similarity.h"

// Scores of two spectra against hand computation: the plain cosine sum(a b) /
// sqrt(sum a^2 sum b^2) over whole m/z, and the weighted one of m^3 I^0.6.

namespace quorvel::spectrum {
namespace {

TEST(Similarity, CosinesAgainstHandValues) {
  const Spectrum a = Sticks({{41, 100}, {43, 999}, {55, 640}});
  struct Case {
    const char* name;
    Spectrum b;
    double cosine;
  };
  const double na = std::sqrt(100.0 * 100 + 999.0 * 999 + 640.0 * 640);
  const Case cases[] = {
      {"itself", a, 1},
      {"no shared peak", Sticks({{42, 10}, {44, 20}}), 0},
      // One peak more in B (57 at 300): the norm of B grows, the dot stays.
      {"one peak more", Sticks({{41, 100}, {43, 999}, {55, 640}, {57, 300}}),
       (na * na) / (na * std::sqrt(na * na + 300.0 * 300))},
      // Centroids of one whole m/z are summed: 43.1 and 42.8 both count at 43.
      {"summed on one m/z", Sticks({{41, 100}, {42.8, 499}, {43.1, 500}, {55, 640}}), 1},
  };
  for (const Case& c : cases) {
    const Comparison result = Compare(a, c.b);
    EXPECT_NEAR(result.cosine, c.cosine, 1e-12) << c.name;
  }
  // The weighted cosine of m^3 I^0.6, by hand for "one peak more".
  const auto w = [](double m, double i) { return std::pow(m, 3) * std::pow(i, 0.6); };
  const double wa = w(41, 100) * w(41, 100) + w(43, 999) * w(43, 999) + w(55, 640) * w(55, 640);
  const double wb = wa + w(57, 300) * w(57, 300);
  EXPECT_NEAR(Compare(a, cases[2].b).weightedCosine, wa / std::sqrt(wa * wb), 1e-12);
  // A spectrum against itself scores the most on every score.
  const Comparison self = Compare(a, a);
  EXPECT_NEAR(self.matchFactor, 999, 1e-9);
  EXPECT_NEAR(self.reverseMatchFactor, 999, 1e-9);
  EXPECT_NEAR(self.modifiedCosine, 1, 1e-12);
  EXPECT_EQ(self.shared.size(), 3U);
  EXPECT_EQ(Compare(a, cases[1].b).matchFactor, 0);
}

// A profile is compared through its peaks, its broad (metastable) peaks left out and
// listed; a peak at a half mass whose whole mass 2n + 1 has a peak is doubly charged and
// left out too.
TEST(Similarity, MetastableAndDoublyChargedPeaksAreLeftOut) {
  Spectrum profile;
  profile.continuous = true;
  profile.peaks = {{39.5, 300, 0.04},
                   {46.43, 200, 0.42},
                   {65, 4000, 0.065},
                   {79, 2000, 0.079},
                   {91, 10000, 0.091}};
  for (const Peak& peak : profile.peaks) {
    profile.points.push_back({peak.apex, peak.height});
  }
  const Spectrum sticks = Sticks({{65, 400}, {79, 200}, {91, 1000}});
  const Comparison result = Compare(profile, sticks);
  EXPECT_NEAR(result.cosine, 1, 1e-12);
  ASSERT_EQ(result.leftOut.size(), 2U);
  EXPECT_EQ(result.leftOut[0].why, "doubly charged");
  EXPECT_EQ(result.leftOut[0].mz, 39.5);
  EXPECT_EQ(result.leftOut[1].why, "metastable");
  EXPECT_EQ(result.leftOut[1].mz, 46.43);
}

// Accurate masses are matched within the tolerance; the modified cosine also matches
// peaks shifted by the difference of the two M+.
TEST(Similarity, AccurateMassesAndTheModifiedCosine) {
  Spectrum a = Sticks({{77.0386, 500}, {105.0335, 999}, {120.0570, 300}});
  Spectrum b = Sticks({{77.0390, 500}, {105.0330, 999}, {134.0726, 300}});
  a.mion = 120;
  b.mion = 134;
  const Comparison result = Compare(a, b);
  EXPECT_TRUE(result.accurate);
  ASSERT_EQ(result.shared.size(), 2U);
  EXPECT_NEAR(result.shared[0].difference, -0.0004, 1e-9);
  const double n = 500.0 * 500 + 999.0 * 999 + 300.0 * 300;
  EXPECT_NEAR(result.cosine, (500.0 * 500 + 999.0 * 999) / n, 1e-12);
  EXPECT_NEAR(result.modifiedCosine, 1, 1e-12);  // 120.057 + 14 matches 134.0726
  CompareOptions narrow;
  narrow.tolerance = 0.0001;
  EXPECT_EQ(Compare(a, b, narrow).shared.size(), 0U);
}

// Made-up spectra in the shape the facts describe: a methyl benzoate-like spectrum as two
// instruments give it (intensities off, a few small peaks of each's own) scores well above
// an acetophenone-like analogue (the same 105, 77, 51 ions, M+ 120 and a strong 43) by the
// identity scores, while the modified cosine, which also pairs 136 with 120, lifts the
// analogue above its plain cosine.
TEST(Similarity, TheSameCompoundOnTwoInstrumentsAgainstAnAnalogue) {
  Spectrum first = Sticks(
      {{50, 15}, {51, 30}, {77, 70}, {78, 4.5}, {105, 100}, {106, 8}, {136, 25}, {137, 2.3}});
  Spectrum second =
      Sticks({{39, 6}, {50, 20}, {51, 38}, {74, 5}, {77, 60}, {105, 100}, {106, 7}, {136, 30}});
  Spectrum analogue =
      Sticks({{43, 60}, {50, 12}, {51, 35}, {77, 80}, {78, 5}, {105, 100}, {106, 8}, {120, 30}});
  first.mion = second.mion = 136;
  analogue.mion = 120;
  const Comparison same = Compare(first, second);
  const Comparison other = Compare(first, analogue);
  EXPECT_GT(same.matchFactor, 700);
  EXPECT_GT(same.matchFactor, other.matchFactor + 100);
  EXPECT_GT(same.weightedCosine, other.weightedCosine);
  EXPECT_GT(same.cosine, other.cosine);
  EXPECT_EQ(same.modifiedCosine, same.cosine);  // one M+: nothing shifted
  EXPECT_GT(other.modifiedCosine, other.cosine);
}

// A search's one-pass scores of a query on whole m/z are Compare's, for records of whole
// masses, of accurate masses (compared on whole m/z against such a query), with peaks
// summed on one whole m/z, sharing nothing, or with m/z beyond the table of m^a.
TEST(Similarity, OnePassScoresAreCompares) {
  const Spectrum query = Sticks({{39, 120}, {41, 999}, {43, 10}, {55, 640}, {57, 300}});
  const Spectrum records[] = {
      Sticks({{39, 50}, {41, 700}, {55, 999}, {69, 20}}),
      Sticks({{40.9, 400}, {41.2, 500}, {43.05, 10}, {57.0701, 999}}),
      Sticks({{100, 5}, {101, 10}}),
      Sticks({{41, 999}, {5000, 400}}),
      query,
  };
  const QueryScores scores(query, {}, 100);
  for (const Spectrum& record : records) {
    const Comparison exact = Compare(query, record);
    for (const Score score : {Score::kMatchFactor, Score::kReverseMatchFactor, Score::kCosine,
                              Score::kWeightedCosine}) {
      const double expected = ScoreOf(exact, score);
      EXPECT_NEAR(scores.Of(WholeMzPeaks(record, nullptr), score), expected,
                  1e-12 * std::max(1.0, expected))
          << ScoreName(score) << " of a record of " << record.points.size() << " peaks";
    }
  }
}

}  // namespace
}  // namespace quorvel::spectrum
