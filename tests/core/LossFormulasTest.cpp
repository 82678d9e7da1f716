#include <gtest/gtest.h>

#include <string>

#include "chemistry/Formula.h"
#include "chemistry/LossFormulas.h"

// Masses from the monoisotopic masses of the atoms (AME2020) and the electron's, worked
// out by hand; no value comes from the program.

namespace quorvel::spectrum {
namespace {

constexpr double kElectron = 5.48579909065e-4;

TEST(ExactMass, OfFormulas) {
  struct Case {
    const char* formula;
    double mass;
  };
  const Case cases[] = {
      {"CO", 27.994915},  {"N2", 28.006148},   {"C2H4", 28.031300},
      {"HCN", 27.010899}, {"NO", 29.997989},   {"CH2O", 30.010565},
      {"CO2", 43.989829}, {"C3H8", 44.062600}, {"CH3 + H2O", 33.034040},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(MonoisotopicMass(c.formula).has_value()) << c.formula;
    EXPECT_NEAR(*MonoisotopicMass(c.formula), c.mass, 0.0000005) << c.formula;
  }
  // An element whose isotope's mass is not kept, or no formula: no exact mass.
  EXPECT_FALSE(MonoisotopicMass("C6H5Fe").has_value());
  EXPECT_FALSE(MonoisotopicMass("C6H6 +").has_value());
  // Nominal masses read sums as one formula too.
  EXPECT_EQ(NominalMass("CH3 + H2O"), 33);
}

// Benzoyl C7H5O+ 105 -> phenyl C6H5+ 77: the loss of CO, not of C2H4 (36.4 mDa heavier)
// or of N2 (11.2 mDa heavier); at the edge of the two peaks' errors combined.
TEST(LossFormulas, TellCoFromEthene) {
  const double phenyl = 6 * 12.0 + 5 * 1.007825031898 - kElectron;
  const double benzoyl = phenyl + 12.0 + 15.99491461926;
  const MassTolerance fiveMilli{5, false};
  const auto fits = LossFormulas(benzoyl, phenyl, fiveMilli);
  ASSERT_EQ(fits.size(), 1U);
  EXPECT_EQ(fits[0].formula, "CO");
  EXPECT_NEAR(fits[0].delta, 0, 1e-6);
  EXPECT_EQ(LossFormulaField(fits, fiveMilli), "CO (0.0 mDa)");
  // Two peaks of 5 mDa each: 7.07 mDa in all.
  EXPECT_EQ(LossFormulas(benzoyl + 0.0070, phenyl, fiveMilli).size(), 1U);
  EXPECT_EQ(LossFormulas(benzoyl + 0.0072, phenyl, fiveMilli).size(), 0U);
  EXPECT_EQ(LossFormulaField(LossFormulas(benzoyl + 0.0072, phenyl, fiveMilli), fiveMilli),
            "none within 5 mDa");
  EXPECT_EQ(LossFormulaField(LossFormulas(benzoyl - 0.0004, phenyl, fiveMilli), fiveMilli),
            "CO (-0.4 mDa)");
  // In ppm of each peak's m/z: 10 ppm of 105 and of 77 give 1.30 mDa.
  const MassTolerance tenPpm{10, true};
  EXPECT_EQ(LossFormulas(benzoyl + 0.0012, phenyl, tenPpm).size(), 1U);
  EXPECT_EQ(LossFormulas(benzoyl + 0.0014, phenyl, tenPpm).size(), 0U);
  // Ethene's mass gives ethene.
  const auto ethene = LossFormulas(phenyl + 24.0 + 4 * 1.007825031898, phenyl, fiveMilli);
  ASSERT_EQ(ethene.size(), 1U);
  EXPECT_EQ(ethene[0].formula, "C2H4");
}

// A loss the molecule cannot hold is no candidate: HCN from a compound without N.
TEST(LossFormulas, MoleculeHoldsTheLoss) {
  const double hcn = 1.007825031898 + 12.0 + 14.00307400425;
  const double phenyl = 6 * 12.0 + 5 * 1.007825031898 - kElectron;
  const MassTolerance tolerance{5, false};
  const auto pyridine = CompositionOf("C5H5N");
  const auto benzene = CompositionOf("C6H6");
  ASSERT_TRUE(pyridine && benzene);
  EXPECT_EQ(LossFormulas(phenyl + hcn, phenyl, tolerance, &*pyridine).size(), 1U);
  EXPECT_EQ(LossFormulas(phenyl + hcn, phenyl, tolerance, &*benzene).size(), 0U);
  EXPECT_EQ(LossFormulas(phenyl + hcn, phenyl, tolerance).size(), 1U);
}

TEST(LossFormulas, ReadsTolerances) {
  EXPECT_EQ(ReadMassTolerance("5")->value, 5);
  EXPECT_FALSE(ReadMassTolerance("5")->ppm);
  EXPECT_EQ(ReadMassTolerance("10ppm")->value, 10);
  EXPECT_TRUE(ReadMassTolerance("10ppm")->ppm);
  EXPECT_FALSE(ReadMassTolerance("-1").has_value());
  EXPECT_FALSE(ReadMassTolerance("5mDa").has_value());
  EXPECT_FALSE(ReadMassTolerance("ppm").has_value());
  EXPECT_FALSE(ReadMassTolerance("").has_value());
}

}  // namespace
}  // namespace quorvel::spectrum
