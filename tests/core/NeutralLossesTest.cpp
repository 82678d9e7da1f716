/*
 * Checks the words given for the neutral loss between two masses, and that the loss table and the
 * guide agree. A list of cases drives one parameterized test: each case's two masses and molecular
 * ion go to RowLossHint, their difference alone to LossField, and both strings must match exactly.
 * A second test walks LossTable() itself and looks up each cited source in the guide's text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "CaseName.h"
#include "chemistry/NeutralLosses.h"

namespace quorvel {
namespace {

struct HintCase {
  const char* name;
  std::int64_t m1;
  std::int64_t m2;
  // A double, since M+ need not be whole: 100.4 and 99.6 below both count as the parent mass 100,
  // while 101 and NaN do not.
  double mion;
  std::string hint;   // RowLossHint
  std::string field;  // LossField of m1 - m2
};

class HintTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(HintTest, NamesTheLossOrWarns) {
  const HintCase& c = GetParam();
  EXPECT_EQ(RowLossHint(c.m1, c.m2, c.mion), c.hint);
  EXPECT_EQ(LossField(c.m1 - c.m2), c.field);
}

// The losses sit on both sides of each change in wording: 2, 3 and 4, then 14 and 15, 20 and 21,
// 24 and 25. Where neither an identity nor a warning applies, both strings are empty.
const HintCase kHintCases[] = {
    {"one identity", 386, 371, 386, "386 → 371: loss of 15, CH3• (methyl radical)", "CH3"},
    {"two identities", 384, 356, 386,
     "384 → 356: loss of 28, C2H4 (ethene) or CO (carbon monoxide)", "C2H4 or CO"},
    {"four identities", 160, 101, 160,
     "160 → 101: loss of 59, C3H7O• (propoxy radical) or COOCH3• (methoxycarbonyl radical) or "
     "CH2COOH• (carboxymethyl radical) or OC3H7• (propoxy radical, from an ether)",
     "C3H7O or COOCH3 or CH2COOH or OC3H7"},
    {"a two-step loss beside a single one", 100, 67, 100,
     "100 → 67: loss of 33, HS• (sulfanyl radical) or CH3• + H2O (methyl radical, then water)",
     "HS or CH3 + H2O"},
    {"two steps of one kind", 200, 144, 200,
     "200 → 144: loss of 56, CO + CO (carbon monoxide twice)", "CO + CO"},
    {"2 is a loss", 100, 98, 100, "100 → 98: loss of 2, H2 (hydrogen)", "H2"},
    {"3 is unusual, softly", 100, 97, 100,
     "100 → 97: loss of 3, unusual from a molecular ion except in primary alcohols", "unusual"},
    {"4 from M+ doubts M+", 100, 96, 100.4,
     "100 → 96: loss of 4, rarely seen from a molecular ion: 100 may not be the molecular ion",
     "unusual"},
    {"14 from another parent", 384, 370, 386,
     "384 → 370: loss of 14, rarely seen from a molecular ion", "unusual"},
    {"15 is a loss again", 100, 85, 100, "100 → 85: loss of 15, CH3• (methyl radical)", "CH3"},
    {"20 is a loss", 100, 80, 100, "100 → 80: loss of 20, HF (hydrogen fluoride)", "HF"},
    {"21 is rarely seen", 100, 79, 99.6,
     "100 → 79: loss of 21, rarely seen from a molecular ion: 100 may not be the molecular ion",
     "unusual"},
    {"24 is rarely seen", 100, 76, 101, "100 → 76: loss of 24, rarely seen from a molecular ion",
     "unusual"},
    {"25 is undecided", 100, 75, 100, "", ""},
    {"a loss the table lacks", 100, 59, 100, "", ""},
    {"a loss with non-EI sources only", 100, 84, 100, "", ""},
    {"a negative loss", 5, 6, 5, "", ""},
    {"beyond the table", 1000, 800, 1000, "", ""},
    {"M+ not a number", 100, 90, std::nan(""),
     "100 → 90: loss of 10, rarely seen from a molecular ion", "unusual"},
};
INSTANTIATE_TEST_SUITE_P(NeutralLosses, HintTest, ::testing::ValuesIn(kHintCases),
                         testing::CaseName());

// The guide lists every source the table cites, and quorvel-calc has room for the
// longest field.
TEST(NeutralLosses, GuideListsEverySourceOfTheTable) {
  std::ifstream file(std::string(QUORVEL_SOURCE_DIR) + "/docs/guide.html");
  // Stops here if the guide cannot be read; otherwise every cited id would be reported as missing.
  ASSERT_TRUE(file.good());
  std::stringstream guide;
  guide << file.rdbuf();
  std::set<std::string> cited;
  for (const LossIdentity& identity : LossTable()) {
    EXPECT_FALSE(identity.sources.empty()) << identity.formula;
    // The sources are ids separated by blanks: "3 7" would add S3 and S7. The set keeps an id
    // cited by several losses once.
    std::istringstream ids{std::string(identity.sources)};
    for (std::string id; ids >> id;) {
      cited.insert("S" + id);
    }
    // LossField joins all identities of one loss with " or ", so the limit of 63 characters holds
    // for the joined text.
    EXPECT_LT(LossField(identity.loss).size(), 64U);
  }
  for (const std::string& id : cited) {
    // The list item is matched as exact text, so another attribute in its tag or single quotes
    // around the id would make this fail.
    EXPECT_NE(guide.str().find("<li id=\"" + id + "\">"), std::string::npos) << id;
  }
}

}  // namespace
}  // namespace quorvel
