#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "transition/ChargeSearch.h"

// Pairs and ranges worked out by hand from m* = (m2/z2)^2 / (m1/z1) and the published
// channels of benzene and toluene.

namespace quorvel {
namespace {

std::string Text(const ChargeCandidate& c) {
  return std::to_string(static_cast<int>(c.m1)) + "->" + std::to_string(static_cast<int>(c.m2)) +
         " " + std::to_string(c.kind.charges.z1) + "->" + std::to_string(c.kind.charges.z2) +
         (c.kind.dissociates ? "" : " whole");
}

std::vector<std::string> Pairs(double mstar, double mion, double tolerance = MatchTolerance) {
  std::vector<std::string> pairs;
  ListChargeCandidates(
      mstar, mion, [&](const ChargeCandidate& c) { pairs.push_back(Text(c)); }, tolerance);
  return pairs;
}

bool Holds(const std::vector<std::string>& pairs, const std::string& pair) {
  return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
}

TEST(ChargeSearch, RangesOfEachCase) {
  struct Case {
    const char* name;
    double mstar;
    double mion;
    ChargeCase kind;
    std::int64_t first;
    std::int64_t last;
  };
  const Case cases[] = {
      {"charge separation, above m*/2 and up to M+ + 2", 101.77, 78, {{2, 1}, true}, 51, 80},
      {"a dication's loss, above 2 m*", 45.005, 92, {{2, 2}, true}, 91, 94},
      {"a dication's loss beyond M+ + 2", 101.77, 78, {{2, 2}, true}, 0, -1},
      {"charge stripping next to 4 m*", 23.0, 92, {{1, 2}, false}, 92, 93},
      {"charge stripping clipped at M+ + 2", 23.6, 92, {{1, 2}, false}, 94, 94},
      {"electron capture next to m*/2", 184.0, 92, {{2, 1}, false}, 92, 93},
  };
  for (const Case& c : cases) {
    const SearchSpan span = ChargeSpanOf(c.mstar, c.mion, c.kind);
    EXPECT_EQ(span.first, c.first) << c.name;
    EXPECT_EQ(span.last, c.last) << c.name;
  }
}

// Each published channel is found at the m* worked out for it, in its charge case.
TEST(ChargeSearch, FindsThePublishedChannels) {
  struct Case {
    const char* name;
    double mstar;
    double mion;
    const char* pair;
  };
  const Case cases[] = {
      {"benzene C6H6++ -> C5H3+ + CH3+, above M+", 101.769, 78, "78->63 2->1"},
      {"benzene C6H6++ -> CH3+ + C5H3+", 5.769, 78, "78->15 2->1"},
      {"benzene C6H6++ -> C4H3+ + C2H3+", 66.692, 78, "78->51 2->1"},
      {"benzene C6H6++ -> C2H3+ + C4H3+", 18.692, 78, "78->27 2->1"},
      {"benzene's symmetric split, at the dication's m/z", 39.0, 78, "78->39 2->1"},
      {"toluene C7H8++ electron capture -> C7H7+", 180.022, 92, "92->91 2->1"},
      {"toluene C7H8++ electron capture -> C5H5+", 91.848, 92, "92->65 2->1"},
      {"toluene's charge stripping", 23.0, 92, "92->92 1->2 whole"},
      {"electron capture without dissociation", 184.0, 92, "92->92 2->1 whole"},
      {"a dication losing H", 45.005, 92, "92->91 2->2"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Holds(Pairs(c.mstar, c.mion), c.pair)) << c.name;
  }
  // The m* that the typed value 101.77 asks for, within the tolerance.
  EXPECT_TRUE(Holds(Pairs(101.77, 78), "78->63 2->1"));
}

// Cases are searched in their order, masses ascending within each; the tolerance bounds
// the error of every pair, and no dissociating pair has M2 >= M1.
TEST(ChargeSearch, OrderAndTolerance) {
  std::vector<ChargeCandidate> found;
  ListChargeCandidates(
      101.77, 78, [&](const ChargeCandidate& c) { found.push_back(c); }, 0.01);
  ASSERT_FALSE(found.empty());
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_LT(found[i].error, 0.01);
    EXPECT_LT(found[i].m2, found[i].m1);
    if (i > 0 && found[i].kind.charges.z2 == found[i - 1].kind.charges.z2 &&
        found[i].kind.dissociates == found[i - 1].kind.dissociates) {
      EXPECT_LT(found[i - 1].m1, found[i].m1);
    }
  }
  EXPECT_NEAR(found.back().error, 0.0002, 0.00005);  // 78 -> 63, the last mass of its case
}

// The search tries only the parent masses near each whole M2; trying every mass of the
// span must give the same pairs in the same order, at the widest tolerance too, where
// the windows of neighbouring M2 touch.
TEST(ChargeSearch, SameRowsAsTryingEveryMass) {
  struct Case {
    double mstar;
    double mion;
    double tolerance;
  };
  const Case cases[] = {{101.77, 78, 0.07},         {356.58, 20000, 0.07}, {356.58, 20000, 0.5},
                        {0.37, 5000, 0.5},          {45.005, 92, 0.2},     {7777.7, 40000, 0.01},
                        {23.0, 92, MatchTolerance}, {1.5, 3, 0.5}};
  for (const Case& c : cases) {
    std::vector<std::string> every;
    for (const ChargeCase& kind : kChargeChangingCases) {
      const SearchSpan span = ChargeSpanOf(c.mstar, c.mion, kind);
      for (std::int64_t m = span.first; m <= span.last; ++m) {
        const ChargeCandidate row = EvaluateCharge(c.mstar, static_cast<double>(m), kind);
        if (row.error < c.tolerance && (!kind.dissociates || (row.m2 >= 1 && row.m2 < row.m1))) {
          every.push_back(Text(row));
        }
      }
    }
    EXPECT_EQ(Pairs(c.mstar, c.mion, c.tolerance), every) << c.mstar << " " << c.mion;
  }
}

}  // namespace
}  // namespace quorvel
