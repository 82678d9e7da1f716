#include <gtest/gtest.h>
#include <algorithm>
#include <array>

#include <cmath>

#include "spectrum/BroadPeakPairs.h"

// A profile of toluene-like peaks at a resolving power of 700 with one broad peak at the
// m* of 91 -> 65, its width worked out by hand from a chosen release at 8 kV:
//   own width  sqrt(16 m2^3 m3 T / (m1^2 V)) = 0.415270 u for T = 0.1 eV,
//   beam       46.428571 / 700                = 0.066327 u,
//   observed   sqrt(0.415270^2 + 0.066327^2) = 0.420534 u.

namespace quorvel::spectrum {
namespace {

Spectrum Profile(double broadWidth) {
  Spectrum spectrum;
  spectrum.continuous = true;
  spectrum.peaks = {{39, 2000, 39.0 / 700},
                    {46.428571, 150, broadWidth},
                    {65, 4000, 65.0 / 700},
                    {91, 10000, 91.0 / 700},
                    {92, 800, 92.0 / 700}};
  return spectrum;
}

TEST(BroadPeakPairs, ThePairAndItsRelease) {
  const Spectrum spectrum = Profile(0.420534);
  const auto pairs = PairsExplaining(spectrum, spectrum.peaks[1], false, 8000.0);
  ASSERT_EQ(pairs.size(), 1U);
  EXPECT_EQ(pairs[0].m1, 91);
  EXPECT_EQ(pairs[0].m2, 65);
  EXPECT_NEAR(pairs[0].mstar, 46.428571, 1e-6);
  EXPECT_EQ(pairs[0].m1Percent, 100);
  EXPECT_EQ(pairs[0].m2Percent, 40);
  ASSERT_TRUE(pairs[0].release.has_value());
  EXPECT_NEAR(*pairs[0].release, 0.1, 0.0001);
  // No voltage, no energy: the voltage is the instrument's.
  EXPECT_FALSE(PairsExplaining(spectrum, spectrum.peaks[1], false, std::nullopt)[0].release);
}

// A peak no wider than an ordinary one at its m/z has no measurable release: its pair
// is listed, with no energy (never 0).
TEST(BroadPeakPairs, NoMeasurableRelease) {
  const Spectrum spectrum = Profile(46.428571 / 700);
  const auto pairs = PairsExplaining(spectrum, spectrum.peaks[1], false, 8000.0);
  ASSERT_EQ(pairs.size(), 1U);
  EXPECT_FALSE(pairs[0].release.has_value());
}

// With every charge case, a dication's charge separation explains a peak above M+.
// An ion of mass M and charge z is looked for at m/z M / z: benzene's dication 78++ at
// 39, a dication of odd mass at a half mass (91++ at 45.5, giving 2 * 65^2 / 91 =
// 92.857), and no pair where the dication's peak is missing, however the singly charged
// peaks would fit.
TEST(BroadPeakPairs, ChargeCasesReadEachIonWhereItStands) {
  struct Case {
    const char* name;
    std::vector<Peak> narrow;
    Peak broad;
    std::vector<std::array<double, 6>> pairs;  // m1, m2, z1, z2, mz1, mz2
  };
  const Case cases[] = {
      {"78++ -> 63+ with 78++ at 39",
       {{15, 900, 15.0 / 700},
        {39, 400, 39.0 / 700},
        {63, 1500, 63.0 / 700},
        {78, 10000, 78.0 / 700}},
       {101.769, 80, 0.4},
       {{78, 63, 2, 1, 39, 63}}},
      {"no peak at 39: no 78++",
       {{15, 900, 15.0 / 700}, {63, 1500, 63.0 / 700}, {78, 10000, 78.0 / 700}},
       {101.769, 80, 0.4},
       {}},
      {"91++ at the half mass 45.5",
       {{45.5, 300, 45.5 / 700}, {65, 2000, 65.0 / 700}, {91, 10000, 91.0 / 700}},
       {92.857, 50, 0.3},
       {{91, 65, 2, 1, 45.5, 65}}},
      {"269 and 219 as singly charged only: no 269++ -> 219+",
       {{219, 3000, 219.0 / 700}, {269, 370, 269.0 / 700}, {386, 10000, 386.0 / 700}},
       {2 * 219.0 * 219.0 / 269, 40, 0.5},
       {}},
  };
  for (const Case& c : cases) {
    Spectrum spectrum;
    spectrum.continuous = true;
    spectrum.peaks = c.narrow;
    spectrum.peaks.push_back(c.broad);
    std::sort(spectrum.peaks.begin(), spectrum.peaks.end(),
              [](const Peak& a, const Peak& b) { return a.apex < b.apex; });
    for (const Peak& peak : spectrum.peaks) {
      spectrum.points.push_back({peak.apex, peak.height});
    }
    const auto pairs = PairsExplaining(spectrum, c.broad, true, std::nullopt);
    std::vector<std::array<double, 6>> found;
    for (const PeakPair& pair : pairs) {
      if (pair.kind.charges.z1 != 1 || pair.kind.charges.z2 != 1) {
        found.push_back({pair.m1, pair.m2, static_cast<double>(pair.kind.charges.z1),
                         static_cast<double>(pair.kind.charges.z2), pair.mz1, pair.mz2});
      }
    }
    EXPECT_EQ(found, c.pairs) << c.name;
  }
  // The 1 -> 1 search alone finds none of them.
  Spectrum spectrum;
  spectrum.continuous = true;
  spectrum.peaks = {{39, 400, 0.05}, {63, 1500, 0.09}, {78, 10000, 0.11}, {101.769, 80, 0.4}};
  EXPECT_TRUE(PairsExplaining(spectrum, spectrum.peaks[3], false, std::nullopt).empty());
}

}  // namespace
}  // namespace quorvel::spectrum
