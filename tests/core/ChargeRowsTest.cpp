#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixedFormat.h"
#include "search/CandidateTable.h"
#include "search/RowMaker.h"
#include "transition/ChargeRows.h"

// The merged list of every charge case's rows: the singly charged table's rows untouched
// and in their order, the others slotted in by the same key, each made back exactly.

namespace quorvel {
namespace {

std::string RowText(const ChargeCandidate& row, const RowShape& shape) {
  char text[kCandidateRowCapacity];
  return std::string(text, PutChargeRow(row, shape, '.', text));
}

TEST(ChargeRows, MergesEveryCaseIntoTheTablesOrder) {
  CandidateTable table;
  CandidateTable::Calculate(101.77, 78, table);
  ChargeRows rows;
  ChargeRows::Calculate(table, MatchTolerance, rows);

  std::size_t charged = 0;
  ListChargeCandidates(101.77, 78, [&](const ChargeCandidate&) { ++charged; });
  ASSERT_EQ(rows.size(), table.size() + charged);

  std::vector<std::size_t> singly;
  DisplayKey last = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    DisplayKey key = 0;
    if (rows.IsSingly(i)) {
      singly.push_back(rows.TableIndex(i));
      key = table.Key(rows.TableIndex(i));
    } else {
      const ChargeCandidate c = rows.ChargeAt(i);
      key = table.codec().KeyOf(Candidate{c.error, c.m1, c.m2});
    }
    EXPECT_LE(last, key) << "row " << i;
    last = key;
  }
  std::vector<std::size_t> inOrder(table.size());
  for (std::size_t i = 0; i < inOrder.size(); ++i) {
    inOrder[i] = i;
  }
  EXPECT_EQ(singly, inOrder);

  // Benzene's charge separation leads the list, made back with its own error.
  ASSERT_FALSE(rows.IsSingly(0));
  const ChargeCandidate first = rows.ChargeAt(0);
  EXPECT_EQ(first.m1, 78);
  EXPECT_EQ(first.m2, 63);
  EXPECT_EQ(first.kind.charges.z1, 2);
  EXPECT_EQ(first.kind.charges.z2, 1);
  EXPECT_LT(first.error, 0.0005);
}

TEST(ChargeRows, RowTextsGiveTheCasesApparentMass) {
  const RowShape padded;
  const RowShape bare(false, {",", ",", ",", ","});
  struct Case {
    ChargeCandidate row;
    const RowShape& shape;
    const char* text;
  };
  // 2 * 63^2 / 78 = 101.76923; 93^2 / (2 * 123) = 35.15854; 92 / 4 = 23; 2 * 92 = 184.
  const Case cases[] = {
      {{0.0002, 78, 63, {{2, 1}, true}},
       padded,
       "     0.000\t    78.000\t    63.000\t    15.000\t   101.769"},
      {{0.0123, 123, 93, {{2, 2}, true}}, bare, "0.012,123.000,93.000,30.000,35.159"},
      {{0, 92, 92, {{1, 2}, false}}, bare, "0.000,92.000,92.000,0.000,23.000"},
      {{0, 92, 92, {{2, 1}, false}}, bare, "0.000,92.000,92.000,0.000,184.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowText(c.row, c.shape), c.text);
  }
}

// Every field made the quick way (integer thousandths) is the text the library's
// 18-digit form gives, at the widest tolerance, where errors and apparent masses take
// every value; masses up to a hundred thousand.
TEST(ChargeRows, QuickFieldsMatchTheLibrarysDigits) {
  const auto field = [](long double value) {
    char text[kFixed3Capacity];
    std::string digits(text, FormatFixed3FromDigits(value, '.', text));
    return std::string(digits.size() < 10 ? 10 - digits.size() : 0, ' ') + digits;
  };
  std::size_t rows = 0;
  for (const double mstar : {356.58, 0.73, 4999.9}) {
    ListChargeCandidates(
        mstar, 100000,
        [&](const ChargeCandidate& row) {
          const long double z1 = row.kind.charges.z1;
          const long double z2 = row.kind.charges.z2;
          const long double m1 = row.m1;
          const long double m2 = row.m2;
          const std::string expected = field(row.error) + "\t" + field(m1) + "\t" + field(m2) +
                                       "\t" + field(m1 - m2) + "\t" +
                                       field(m2 * m2 * z1 / (m1 * z2 * z2));
          ASSERT_EQ(RowText(row, RowShape()), expected) << mstar;
          ++rows;
        },
        kMaxTolerance);
  }
  EXPECT_GT(rows, 100000U);
}

}  // namespace
}  // namespace quorvel
