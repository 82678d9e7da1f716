#include <gtest/gtest.h>

#include "transition/Transition.h"

// Values worked out by hand from the published channels and the kinematics of the
// transition, not from the program.

namespace quorvel {
namespace {

struct PositionCase {
  const char* name;
  double m1;
  double m2;
  Charges charges;
  double mstar;        // in a magnetic scan, to three decimals
  double energyRatio;  // E/E0, to four decimals
};

TEST(Transition, ApparentMassAndEnergyForEachChargeCase) {
  const PositionCase cases[] = {
      {"toluene 91 -> 65", 91, 65, {1, 1}, 46.429, 0.7143},
      {"benzene dication -> C5H3+ (above M+)", 78, 63, {2, 1}, 101.769, 1.6154},
      {"benzene dication -> CH3+", 78, 15, {2, 1}, 5.769, 0.3846},
      {"benzene dication -> C4H3+", 78, 51, {2, 1}, 66.692, 1.3077},
      {"benzene dication -> C2H3+", 78, 27, {2, 1}, 18.692, 0.6923},
      {"benzene dication, symmetric split at its own m/z", 78, 39, {2, 1}, 39.000, 1.0000},
      {"toluene dication, electron capture -> C7H7+", 92, 91, {2, 1}, 180.022, 1.9783},
      {"toluene dication, electron capture -> C5H5+", 92, 65, {2, 1}, 91.848, 1.4130},
      {"toluene, charge stripping at M/4", 92, 92, {1, 2}, 23.000, 0.5000},
      {"electron capture without dissociation at 2M", 92, 92, {2, 1}, 184.000, 2.0000},
      {"a dication loses a neutral", 92, 91, {2, 2}, 45.005, 0.9891},
  };
  for (const PositionCase& c : cases) {
    EXPECT_NEAR(ApparentMass(c.m1, c.m2, c.charges), c.mstar, 0.0005) << c.name;
    EXPECT_NEAR(EnergyRatio(c.m1, c.m2, c.charges), c.energyRatio, 0.00005) << c.name;
  }
}

// Nitrobenzene 123 -> 93 + NO at 8 kV, one peak measured in both scans, and the beam's
// width (0.0020 E0, scaled by m2/m1 to the product's place) taken off.
TEST(Transition, ReleaseFromEitherScanAgrees) {
  const Charges one{1, 1};
  const double mstar = ApparentMass(123, 93, one);
  EXPECT_NEAR(*ReleaseFromEnergyWidth(123, 93, one, 8000, 0.0100, 0), 0.2711, 0.00005);
  EXPECT_NEAR(
      *ReleaseFromMassWidth(123, 93, one, 8000, 0.0100 * mstar / EnergyRatio(123, 93, one), 0),
      0.2711, 0.00005);
  EXPECT_NEAR(*ReleaseFromMassWidth(123, 93, one, 8000, 0.9300, 0), 0.2711, 0.00005);
  EXPECT_NEAR(*ReleaseFromEnergyWidth(123, 93, one, 8000, 0.0100, 0.0020 * 93 / 123), 0.2649,
              0.00005);
}

// The full widths that releases of 10 meV, 100 meV and 1 eV give, in u (magnetic scan)
// and in E0 (energy scan), read back as the releases; the widths are rounded to four or
// five decimals, which the tolerance allows for.
TEST(Transition, WidthsOfKnownReleasesReadBack) {
  struct Case {
    const char* name;
    double m1, m2, volts, release, massWidth, energyWidth;
  };
  const Case cases[] = {
      {"toluene 92 -> 91 + H, 10 meV", 92, 91, 8000, 0.010, 0.0422, 0.00046},
      {"toluene 92 -> 91 + H, 1 eV", 92, 91, 8000, 1.0, 0.4220, 0.00464},
      {"benzene 78 -> 52 + C2H2, 100 meV", 78, 52, 8000, 0.100, 0.3467, 0.00667},
      {"nitrobenzene 123 -> 93 + NO at 4 kV, 1 eV", 123, 93, 4000, 1.0, 2.5259, 0.02716},
  };
  for (const Case& c : cases) {
    const Charges one{1, 1};
    EXPECT_NEAR(*ReleaseFromMassWidth(c.m1, c.m2, one, c.volts, c.massWidth, 0), c.release,
                c.release * 0.003)
        << c.name;
    EXPECT_NEAR(*ReleaseFromEnergyWidth(c.m1, c.m2, one, c.volts, c.energyWidth, 0), c.release,
                c.release * 0.03)
        << c.name;
  }
}

// A peak no wider than the beam shows no release that can be measured, and a transition
// that dissociates nothing has none: both give nothing, never 0.
TEST(Transition, NoMeasurableRelease) {
  const Charges one{1, 1};
  EXPECT_FALSE(ReleaseFromMassWidth(91, 65, one, 8000, 0.05, 0.05).has_value());
  EXPECT_FALSE(ReleaseFromMassWidth(91, 65, one, 8000, 0.04, 0.05).has_value());
  EXPECT_FALSE(ReleaseFromEnergyWidth(92, 92, {1, 2}, 8000, 0.01, 0).has_value());
  EXPECT_FALSE(ReleaseFromMassWidth(91, 65, one, 0, 0.3, 0).has_value());
  EXPECT_TRUE(ReleaseFromMassWidth(91, 65, one, 8000, 0.0501, 0.05).has_value());
}

}  // namespace
}  // namespace quorvel
