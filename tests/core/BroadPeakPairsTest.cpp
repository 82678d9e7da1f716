#include <gtest/gtest.h>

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
TEST(BroadPeakPairs, ChargeCases) {
  Spectrum spectrum;
  spectrum.continuous = true;
  spectrum.peaks = {
      {15, 900, 15.0 / 700}, {63, 1500, 63.0 / 700}, {78, 10000, 78.0 / 700}, {101.769, 80, 0.4}};
  const Peak broad = spectrum.peaks[3];
  EXPECT_TRUE(PairsExplaining(spectrum, broad, false, std::nullopt).empty());
  const auto pairs = PairsExplaining(spectrum, broad, true, std::nullopt);
  ASSERT_EQ(pairs.size(), 1U);
  EXPECT_EQ(pairs[0].m1, 78);
  EXPECT_EQ(pairs[0].m2, 63);
  EXPECT_EQ(pairs[0].kind.charges.z1, 2);
  EXPECT_EQ(pairs[0].kind.charges.z2, 1);
}

}  // namespace
}  // namespace quorvel::spectrum
