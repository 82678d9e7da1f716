#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <vector>

#include "Sticks.h"
#include "spectrum/IndexBuilder.h"
#include "spectrum/PeakIndex.h"

// The library's peaks as the window keeps them: a byte a peak, scores close to Compare's,
// and a search that finds the record a query came from.

namespace quorvel::spectrum {
namespace {

// A made-up EI spectrum: clusters of peaks over 30 to 400, the strongest at 999.
Spectrum Made(std::mt19937& random) {
  std::uniform_int_distribution<int> start(30, 60);
  std::uniform_int_distribution<int> gap(1, 25);
  std::uniform_real_distribution<double> height(1, 999);
  std::vector<Point> points;
  for (int mz = start(random); mz < 400; mz += gap(random)) {
    points.push_back({static_cast<double>(mz), height(random)});
  }
  points[points.size() / 2].intensity = 999;
  return Sticks(points);
}

// `count` made-up spectra, each added to `index` as well.
std::vector<Spectrum> MadeLibrary(std::mt19937& random, int count, PeakIndex& index) {
  std::vector<Spectrum> library;
  for (int i = 0; i < count; ++i) {
    library.push_back(Made(random));
    index.Add(library.back());
  }
  return library;
}

TEST(PeakIndex, KeepsWholeMzAndIntensitiesOnTheLogScale) {
  PeakIndex index;
  // Steps of 12, 15, 16 (no longer in the byte: one byte more) and 485 (two more); 0.01 %
  // lies below the last level and is kept at it; 0 is no peak.
  index.Add(Sticks({{12, 999}, {27, 500}, {43, 10}, {528, 0.1}, {529, 0}}));
  index.Add(Sticks({}));
  index.Add(Sticks({{40.7, 300}, {41.2, 300}, {42, 150}}));
  ASSERT_EQ(index.Size(), 3U);
  const std::vector<Point> first = index.Peaks(0);
  ASSERT_EQ(first.size(), 4U);
  const double expected[][2] = {{12, 1}, {27, 500.0 / 999}, {43, 10.0 / 999}, {528, 0.001}};
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].mz, expected[i][0]);
    // A level is a factor of 1000^(1/15): the nearest is within half of one.
    EXPECT_NEAR(std::log(first[i].intensity / expected[i][1]), 0, std::log(1000.0) / 15 / 2 + 1e-12)
        << i;
  }
  EXPECT_TRUE(index.Peaks(1).empty());
  // 40.7 and 41.2 both count at 41, summed: the base peak.
  const std::vector<Point> third = index.Peaks(2);
  ASSERT_EQ(third.size(), 2U);
  EXPECT_EQ(third[0].mz, 41);
  EXPECT_EQ(third[0].intensity, 1);
  EXPECT_GT(index.Bytes(), 0U);
}

TEST(PeakIndex, RoughScoresFollowCompare) {
  std::mt19937 random(7);
  PeakIndex index;
  const std::vector<Spectrum> library = MadeLibrary(random, 300, index);
  const Spectrum& query = library[17];
  using Score = PeakIndex::Score;
  struct Case {
    Score score;
    double reach;  // how far a rough score may lie from Compare's
  };
  for (const Case c : {Case{Score::kMatchFactor, 60}, Case{Score::kReverseMatchFactor, 60},
                       Case{Score::kCosine, 0.04}, Case{Score::kWeightedCosine, 0.04}}) {
    const auto hits = index.Best(query, library.size(), c.score, {}, 3);
    ASSERT_EQ(hits.size(), library.size());
    EXPECT_EQ(hits[0].record, 17U) << ScoreName(c.score);
    for (std::size_t i = 0; i < hits.size(); ++i) {
      if (i > 0) {
        EXPECT_GE(hits[i - 1].score, hits[i].score);
      }
      EXPECT_NEAR(hits[i].score, ScoreOf(Compare(query, library[hits[i].record]), c.score), c.reach)
          << ScoreName(c.score) << " record " << hits[i].record;
    }
  }
}

// A library where each query is a record with its intensities jittered by up to 30 %,
// its peaks under 5 % dropped and noise peaks added: the record it came from comes first.
TEST(PeakIndex, JitteredQueryFindsItsRecord) {
  std::mt19937 random(11);
  PeakIndex index;
  const std::vector<Spectrum> library = MadeLibrary(random, 3000, index);
  std::uniform_real_distribution<double> jitter(0.7, 1.3);
  std::uniform_int_distribution<int> noiseMz(30, 400);
  std::uniform_real_distribution<double> noise(1, 40);
  for (const std::size_t source : {0U, 5U, 999U, 2999U}) {
    std::vector<Point> points;
    for (const Point& p : library[source].points) {
      if (p.intensity >= 50) {
        points.push_back({p.mz, p.intensity * jitter(random)});
      }
    }
    for (int k = 0; k < 3; ++k) {
      points.push_back({static_cast<double>(noiseMz(random)) + 0.5, noise(random)});
    }
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.mz < b.mz; });
    const auto hits = index.Best(Sticks(points), 5, PeakIndex::Score::kMatchFactor);
    ASSERT_EQ(hits.size(), 5U);
    EXPECT_EQ(hits[0].record, source);
  }
}

TEST(PeakIndex, CountsCancelsAndTakesFewRecords) {
  std::mt19937 random(3);
  PeakIndex index;
  for (int i = 0; i < 5000; ++i) {
    index.Add(Made(random));
  }
  const Spectrum query = Made(random);
  std::atomic<std::size_t> done{0};
  EXPECT_EQ(index.Best(query, 10, PeakIndex::Score::kCosine, {}, 4, nullptr, &done).size(), 10U);
  EXPECT_EQ(done.load(), 5000U);
  const std::atomic<bool> cancel{true};
  EXPECT_TRUE(index.Best(query, 10, PeakIndex::Score::kCosine, {}, 4, &cancel).empty());
  EXPECT_TRUE(index.Best(query, 0, PeakIndex::Score::kCosine).empty());
  EXPECT_TRUE(PeakIndex().Best(query, 3, PeakIndex::Score::kCosine).empty());
  // A query sharing no peak scores 0 everywhere: the first records, in order.
  const auto none = index.Best(Sticks({{1000, 5}}), 2, PeakIndex::Score::kMatchFactor);
  ASSERT_EQ(none.size(), 2U);
  EXPECT_EQ(none[0].record, 0U);
  EXPECT_EQ(none[1].score, 0);
}

// Built on a thread of its own, over many batches, the index holds what direct adding
// holds, record for record.
TEST(PeakIndex, BuiltBesideTheReadingAsAddedDirectly) {
  std::mt19937 random(5);
  PeakIndex direct;
  PeakIndex built;
  {
    IndexBuilder builder(built);
    for (int i = 0; i < 3000; ++i) {
      const Spectrum spectrum = Made(random);
      direct.Add(spectrum);
      builder.Add(spectrum);
    }
  }
  ASSERT_EQ(built.Size(), direct.Size());
  for (std::size_t record = 0; record < direct.Size(); record += 97) {
    const std::vector<Point> a = direct.Peaks(record);
    const std::vector<Point> b = built.Peaks(record);
    ASSERT_EQ(a.size(), b.size()) << record;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].mz, b[i].mz);
      EXPECT_EQ(a[i].intensity, b[i].intensity);
    }
  }
}

}  // namespace
}  // namespace quorvel::spectrum
