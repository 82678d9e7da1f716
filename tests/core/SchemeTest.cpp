#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "spectrum/Scheme.h"

// The scheme of a methyl benzoate profile made by hand at a resolving power of 1000 (an
// ordinary peak m/1000 wide): M+ 136 and its fragments, and the broad peaks of
// 136 -> 105 + OCH3 at 105^2/136 = 81.066, 105 -> 77 + CO at 77^2/105 = 56.467 and
// 77 -> 51 + C2H2 at 51^2/77 = 33.779, where 74 -> 50 + C2 (50^2/74 = 33.784) fits as
// well; and the 13C partner of 105 -> 77, 106 -> 78 at 78^2/106 = 57.396, 0.065 as high
// (six carbons kept: 6 * 0.0107 / 0.9893).

namespace quorvel::spectrum {
namespace {

Spectrum MethylBenzoate(bool withPartner) {
  Spectrum spectrum;
  spectrum.continuous = true;
  spectrum.formula = "C8H8O2";
  spectrum.mion = 136;
  const std::vector<std::pair<double, double>> narrow = {
      {50, 1500}, {51, 3000}, {74, 500}, {76, 400}, {77, 7000}, {78, 450},
      {105, 10000}, {106, 800}, {136, 2500}, {137, 230}};
  for (const auto& [mz, height] : narrow) {
    spectrum.peaks.push_back({mz, height, mz / 1000});
  }
  spectrum.peaks.push_back({81.066, 120, 0.45});
  spectrum.peaks.push_back({56.467, 200, 0.38});
  spectrum.peaks.push_back({33.78, 60, 0.30});
  if (withPartner) {
    spectrum.peaks.push_back({57.396, 13, 0.38});
  }
  std::sort(spectrum.peaks.begin(), spectrum.peaks.end(),
            [](const Peak& a, const Peak& b) { return a.apex < b.apex; });
  for (const Peak& peak : spectrum.peaks) {
    spectrum.points.push_back({peak.apex, peak.height});
  }
  return spectrum;
}

const SchemeStep* Step(const Scheme& scheme, double m1, double m2) {
  for (const SchemeStep& step : scheme.steps) {
    if (step.pair.m1 == m1 && step.pair.m2 == m2 && step.pair.kind.charges.z1 == 1) {
      return &step;
    }
  }
  return nullptr;
}

TEST(Scheme, MethylBenzoateChoosesItsSteps) {
  const Scheme scheme = SchemeOf(MethylBenzoate(true), {}, false, std::nullopt);
  for (const auto& [m1, m2] : {std::pair(136.0, 105.0), {105.0, 77.0}, {77.0, 51.0}}) {
    const SchemeStep* step = Step(scheme, m1, m2);
    ASSERT_NE(step, nullptr) << m1 << " -> " << m2;
    EXPECT_TRUE(step->chosen) << m1 << " -> " << m2;
  }
  const SchemeStep* c2 = Step(scheme, 74, 50);
  ASSERT_NE(c2, nullptr);
  EXPECT_FALSE(c2->chosen);
  EXPECT_EQ(c2->group, Step(scheme, 77, 51)->group);
  // The loss part alone: ln 0.1 against ln 100.
  const auto loss = [](const SchemeStep* step) {
    return std::find_if(step->parts.begin(), step->parts.end(),
                        [](const ScorePart& part) { return part.name == "loss"; })
        ->value;
  };
  EXPECT_NEAR(loss(Step(scheme, 77, 51)) - loss(c2), std::log(1000.0), 1e-9);
  EXPECT_GT(Step(scheme, 77, 51)->score - c2->score, kSchemeWeights.margin);
  // The broad peak at 57.40 is the partner of 105 -> 77, and no step of its own.
  const auto partner = std::find_if(scheme.groups.begin(), scheme.groups.end(),
                                    [](const SchemeGroup& g) { return std::fabs(g.observed - 57.396) < 0.01; });
  ASSERT_NE(partner, scheme.groups.end());
  ASSERT_TRUE(partner->partnerOf.has_value());
  EXPECT_EQ(*partner->partnerOf, Step(scheme, 105, 77)->group);
  for (const SchemeStep& step : scheme.steps) {
    EXPECT_FALSE(step.chosen && step.group == static_cast<std::size_t>(partner - scheme.groups.begin()));
  }
  // Its partner found counts for 105 -> 77; without it, the partner is missing.
  const auto part = [](const SchemeStep* step, const char* name) {
    return *std::find_if(step->parts.begin(), step->parts.end(),
                         [&](const ScorePart& p) { return p.name == name; });
  };
  EXPECT_NEAR(part(Step(scheme, 105, 77), "partners").value, std::log(2.0), 1e-9);
  const Scheme without = SchemeOf(MethylBenzoate(false), {}, false, std::nullopt);
  EXPECT_NEAR(part(Step(without, 105, 77), "partners").value, -std::log(2.0), 1e-9);
  EXPECT_NEAR(part(Step(scheme, 136, 105), "precursor").value, std::log(2.0), 1e-9);
  EXPECT_EQ(part(Step(scheme, 136, 105), "precursor").note, "M+");
}

// Two steps that explain one m* equally leave their group open, neither chosen: in a
// spectrum of sticks, 77 -> 62 + CH3 (62^2/77 = 49.922) and 82 -> 64 + H2O (64^2/82 =
// 49.951), peaks of one height, the m* given halfway between them. Given alone near one
// of them, that one is chosen.
TEST(Scheme, AnEqualTieStaysOpen) {
  Spectrum sticks;
  sticks.points = {{62, 50}, {64, 50}, {77, 50}, {82, 50}, {100, 100}};
  const double ch3 = 62.0 * 62.0 / 77;
  const double h2o = 64.0 * 64.0 / 82;
  const Scheme open = SchemeOf(sticks, {0.5 * (ch3 + h2o)}, false, std::nullopt);
  ASSERT_EQ(open.groups.size(), 1U);
  ASSERT_EQ(open.steps.size(), 2U);
  EXPECT_NEAR(open.steps[0].score, open.steps[1].score, 1e-9);
  EXPECT_TRUE(open.groups[0].open);
  EXPECT_NE(open.groups[0].why.find("score within 0"), std::string::npos) << open.groups[0].why;
  EXPECT_TRUE(std::none_of(open.steps.begin(), open.steps.end(),
                           [](const SchemeStep& s) { return s.chosen; }));
  const Scheme one = SchemeOf(sticks, {h2o + 0.06}, false, std::nullopt);
  ASSERT_EQ(one.steps.size(), 1U);
  EXPECT_TRUE(one.steps[0].chosen);
  EXPECT_FALSE(one.groups[0].open);
}

}  // namespace
}  // namespace quorvel::spectrum
