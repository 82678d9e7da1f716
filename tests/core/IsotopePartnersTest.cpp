#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chemistry/IsotopePartners.h"

// Isotope partners of a metastable transition, against values worked out by hand from
// m* = M2^2 / M1 of the isotopologues' masses and heights C(n_k, h_k) C(n_l, h_l) p^h
// with p the heavy isotope's share against the light one (37Cl 0.2424 / 0.7576 =
// 0.31996, 13C 0.0107 / 0.9893 = 0.010816).

namespace quorvel::spectrum {
namespace {

struct Expected {
  std::int64_t m1;
  std::int64_t m2;
  double mstar;
  double height;
  std::string kept;
  std::string lost;
};

std::vector<PartnerTransition> Partners(const char* precursor, const char* product) {
  return IsotopePartners(*CompositionOf(precursor), *CompositionOf(product), 0.01);
}

void ExpectHolds(const std::vector<PartnerTransition>& partners, const Expected& expected,
                 const std::string& name) {
  for (const PartnerTransition& partner : partners) {
    if (partner.m1 == expected.m1 && partner.m2 == expected.m2 &&
        HeavyAtomsText(partner.kept) == expected.kept &&
        HeavyAtomsText(partner.lost) == expected.lost) {
      EXPECT_NEAR(partner.mstar, expected.mstar, 0.0005) << name;
      EXPECT_NEAR(partner.height, expected.height, 0.0006) << name;
      return;
    }
  }
  ADD_FAILURE() << name << ": no partner " << expected.m1 << " -> " << expected.m2 << " kept '"
                << expected.kept << "' lost '" << expected.lost << "'";
}

TEST(IsotopePartners, WorkedTransitions) {
  struct Case {
    const char* precursor;
    const char* product;
    std::vector<Expected> partners;
  };
  const Case cases[] = {
      // 1,2-dichlorobenzene losing Cl: the four-peak pattern 1 : 0.320 : 0.320 : 0.102.
      {"C6H4Cl2",
       "C6H4Cl",
       {{146, 111, 84.390, 1, "", ""},
        {148, 111, 83.250, 0.31996, "", "[37Cl]"},
        {148, 113, 86.277, 0.31996, "[37Cl]", ""},
        {150, 113, 85.127, 0.10237, "[37Cl]", "[37Cl]"},
        {147, 112, 85.333, 6 * 0.010816, "[13C]", ""}}},
      // ClC6H4CO+ losing CO, the Cl kept: 1 : 0.320, and its 13C partners (six carbons
      // kept, one lost).
      {"C7H4ClO",
       "C6H4Cl",
       {{139, 111, 88.640, 1, "", ""},
        {141, 113, 90.560, 0.31996, "[37Cl]", ""},
        {140, 112, 89.600, 6 * 0.010816, "[13C]", ""},
        {140, 111, 88.007, 0.010816, "", "[13C]"}}},
      // The benzoyl ion losing CO: 6/7 and 1/7 of the 13C share of seven carbons.
      {"C7H5O",
       "C6H5",
       {{105, 77, 56.467, 1, "", ""},
        {106, 78, 57.396, 6 * 0.010816, "[13C]", ""},
        {106, 77, 55.934, 0.010816, "", "[13C]"}}},
  };
  for (const Case& c : cases) {
    const auto partners = Partners(c.precursor, c.product);
    const std::string name = std::string(c.precursor) + " -> " + c.product;
    ASSERT_FALSE(partners.empty()) << name;
    EXPECT_TRUE(partners.front().kept.empty() && partners.front().lost.empty()) << name;
    for (const Expected& expected : c.partners) {
      ExpectHolds(partners, expected, name);
    }
    for (const PartnerTransition& partner : partners) {
      EXPECT_GE(partner.height, 0.01) << name;
    }
  }
}

// From exact masses (the ions' atoms, an electron off each): 146 -> 111 at 84.408, and
// the benzoyl ion's 105 -> 77 at 56.505.
TEST(IsotopePartners, ExactMasses) {
  EXPECT_NEAR(*Partners("C6H4Cl2", "C6H4Cl").front().exactMstar, 84.408, 0.0006);
  EXPECT_NEAR(*Partners("C7H5O", "C6H5").front().exactMstar, 56.505, 0.0006);
  // An element with no exact mass here gives none, the nominal values still.
  const auto partners = Partners("C6H5Xe", "C6H5");
  ASSERT_FALSE(partners.empty());
  EXPECT_FALSE(partners.front().exactMstar.has_value());
}

// The floor leaves out what is weaker; a C60-sized formula gives a short list.
TEST(IsotopePartners, TheFloorBoundsTheList) {
  const auto c60 = Partners("C60", "C58");
  ASSERT_GE(c60.size(), 4U);
  ExpectHolds(c60, {721, 697, 673.799, 58 * 0.010816, "[13C]", ""}, "C60");
  const auto all = IsotopePartners(*CompositionOf("C6H4Cl2"), *CompositionOf("C6H4Cl"), 0);
  const auto some = IsotopePartners(*CompositionOf("C6H4Cl2"), *CompositionOf("C6H4Cl"), 0.5);
  EXPECT_GT(all.size(), 7U);
  EXPECT_EQ(some.size(), 1U);
}

}  // namespace
}  // namespace quorvel::spectrum
