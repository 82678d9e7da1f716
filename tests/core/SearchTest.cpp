/*
 * Checks the search that takes a metastable mass m* and a molecular ion M+, tries whole parent
 * masses M1 and accepts those where sqrt(m* M1) lies close to a whole M2. The tests enter it at
 * three levels: SpanOf for the range of M1, ListCandidates for unrounded candidates handed to a
 * callback, and CandidateTable::Calculate for formatted rows. Most expectations are worked values;
 * one test instead recomputes random searches mass by mass. The number separators are shared
 * state, so the test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Errors.h"
#include "RegionalSettings.h"
#include "search/CandidateSearch.h"
#include "search/CandidateTable.h"

namespace quorvel {
namespace {

// Each row holds five fields parted by tabs: the error, M1, M2, M1 - M2 and M2^2 / M1. For 386 and
// 371 the last is 137641 / 386 = 356.583.
std::vector<std::string> Rows(double mstar, double mion) {
  CandidateTable table;
  CandidateTable::Calculate(mstar, mion, table);
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < table.size(); ++i) {
    rows.push_back(table.Row(i));
  }
  return rows;
}

std::vector<Candidate> Found(double mstar, double mion) {
  std::vector<Candidate> found;
  ListCandidates(mstar, mion, [&](const Candidate& c) { found.push_back(c); });
  return found;
}

// Rows are ordered by error, not by mass: 386 comes before 384 because sqrt(356.58 * 386) =
// 370.998 misses 371 by 0.002, while 384 misses 370 by 0.036.
TEST(Search, WorkedExampleGivesThreeRowsInDisplayOrder) {
  const std::vector<std::string> expected = {
      "     0.002\t   386.000\t   371.000\t    15.000\t   356.583",
      "     0.036\t   384.000\t   370.000\t    14.000\t   356.510",
      "     0.042\t   388.000\t   372.000\t    16.000\t   356.660",
  };
  EXPECT_EQ(Rows(356.58, 386), expected);
  // Five fields of 10 characters and four tabs.
  EXPECT_EQ(expected[0].size(), 54U);
  // Only the whole part of M+ counts.
  EXPECT_EQ(Rows(356.58, 386.99), expected);
}

TEST(Search, ExactMetastableGivesZeroError) {
  const double mstar = 371.0 * 371.0 / 386.0;
  const auto rows = Rows(mstar, 386);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], "     0.000\t   386.000\t   371.000\t    15.000\t   356.583");
}

TEST(Search, SpanRunsToTwoAboveTheMolecularIon) {
  // The first parent is the whole part of m* plus one, 356 + 1; the last is the whole part of M+
  // plus two, 386 + 2.
  EXPECT_EQ(SpanOf(356.58, 386).first, 357);
  EXPECT_EQ(SpanOf(356.58, 386).last, 388);
  EXPECT_EQ(SpanOf(356.58, 355).count(), 1);  // floor(M+) + 1 == floor(m*) runs once
  EXPECT_EQ(SpanOf(356.58, 354.9).count(), 0);
  EXPECT_TRUE(Rows(356.58, 354).empty());
  // -3.7 is cut to -3, which gives -2; rounding down to -4 would give -3.
  EXPECT_EQ(SpanOf(-3.7, 2).first, -2);  // truncation toward zero
}

TEST(Search, ToleranceIsStrict) {
  // m* chosen so that sqrt(m* * 20) lies 0.0699 or 0.0701 above M2 = 10.
  const auto parent20 = [](double mstar) {
    std::vector<Candidate> rows;
    // The span here is M1 = 6 to 22, and other parents may fit as well, so only M1 = 20 is kept.
    for (const Candidate& c : Found(mstar, 20)) {
      if (c.m1 == 20) {
        rows.push_back(c);
      }
    }
    return rows;
  };
  const auto below = parent20(10.0699 * 10.0699 / 20);
  ASSERT_EQ(below.size(), 1U);
  // The error 0.0699 is rounded for display, so an accepted row can show 0.070 although its
  // unrounded error is smaller.
  EXPECT_EQ(CandidateRow(below[0], '.').substr(0, 10), "     0.070");
  EXPECT_TRUE(parent20(10.0701 * 10.0701 / 20).empty());
}

// 369^2 / 400 = 340.4025 lies halfway between two values of three decimals, and the row must show
// the upper one. Only the end of the row is compared, which leaves the error field out.
TEST(Search, ExtendedPrecisionDecidesTheLastField) {
  const auto rows = Rows(340.4, 400);
  const std::string expected = "\t   400.000\t   369.000\t    31.000\t   340.403";
  bool seen = false;
  for (const auto& row : rows) {
    seen = seen || row.ends_with(expected);
  }
  EXPECT_TRUE(seen);
}

// With m* = 0 every root is 0, so M2 and the error are 0 and each M1 from 1 to 386 + 2 is
// accepted. All errors being equal, the rows run by rising M1.
TEST(Search, BlankMetastableListsEveryParentMass) {
  const auto rows = Rows(0, 386);
  ASSERT_EQ(rows.size(), 388U);
  EXPECT_EQ(rows[0], "     0.000\t     1.000\t     0.000\t     1.000\t     0.000");
  EXPECT_EQ(rows[387], "     0.000\t   388.000\t     0.000\t   388.000\t     0.000");
}

TEST(Search, NegativeMetastableEndsAtZeroOverZero) {
  // M1 = -1 gives M2 = 2 exactly; M1 = 0 then meets 0/0.
  CandidateTable table;
  try {
    CandidateTable::Calculate(-4, 10, table);
    FAIL() << "no error";
  } catch (const FloatingPointError& e) {
    EXPECT_STREQ(e.what(), "Invalid floating point operation");
  }
  // Rows found before the error stay in the table. M1 = -3 and -2 give the roots 3.464 and 2.828,
  // too far from a whole number, so only M1 = -1 is there.
  ASSERT_EQ(table.size(), 1U);
  EXPECT_EQ(table.Row(0), "     0.000\t    -1.000\t     2.000\t    -3.000\t    -4.000");

  // Between -1 and 0 the first root is of a negative number.
  try {
    CandidateTable::Calculate(-0.5, 10, table);
    FAIL() << "no error";
  } catch (const FloatingPointError& e) {
    EXPECT_STREQ(e.what(), "Invalid floating point operation");
  }
  // The table still held the row of the first call, so this also shows that Calculate drops old
  // rows even when it then throws.
  EXPECT_TRUE(table.empty());
}

// The search tries only the masses whose root lies near a whole number where the roots
// step slowly, and tries masses two at a time; it must accept exactly the masses that
// trying every one alone with the library's functions accepts, with the same doubles,
// also where the error lies just below or above the tolerance.
TEST(Search, AcceptsWhatTryingEveryMassAccepts) {
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> mstars(1, 3000);
  std::uniform_real_distribution<double> tolerances(0.001, kMaxTolerance);
  for (int trial = 0; trial < 40; ++trial) {
    // Trial 0 takes the lowest m* of the range, and trial 1 the default tolerance; the other
    // values are random.
    const double mstar = trial == 0 ? 1 : mstars(random);
    const double tolerance = trial == 1 ? MatchTolerance : tolerances(random);
    // Gives 300002 parents in each trial, well under the limit of 10000000.
    const double mion = std::floor(mstar) + 300000;
    // Each row as its three doubles' bits.
    using Row = std::array<std::uint64_t, 3>;
    // Comparing bits is stricter than comparing doubles: a last-digit difference shows, and so
    // does 0 against -0.
    const auto bits = [](const Candidate& c) {
      return Row{std::bit_cast<std::uint64_t>(c.error), std::bit_cast<std::uint64_t>(c.m1),
                 std::bit_cast<std::uint64_t>(c.m2)};
    };
    std::vector<Row> expected;
    const SearchSpan span = SpanOf(mstar, mion);
    for (std::int64_t m1 = span.first; m1 <= span.last; ++m1) {
      // The step as it is defined, in the library's functions.
      const double shifted = std::sqrt(mstar * static_cast<double>(m1)) + 0.5;
      const double m2 = std::trunc(shifted);
      const Candidate candidate{std::fabs((shifted - m2) - 0.5), static_cast<double>(m1), m2};
      if (candidate.error < tolerance) {
        expected.push_back(bits(candidate));
      }
    }
    std::vector<Row> found;
    ListCandidates(
        mstar, mion, [&](const Candidate& c) { found.push_back(bits(c)); }, tolerance);
    // The order counts too: ListCandidates must report its candidates by rising M1.
    ASSERT_EQ(found, expected) << "m* " << mstar << ", tolerance " << tolerance;
  }
}

TEST(Search, RefusesMassesAndSpansBeyondItsLimits) {
  struct Case {
    double mstar, mion;
    const char* message;
  } const cases[] = {
      {3e9, 386,
       "Metastable mass 3000000000 is out of range: its whole part must lie between "
       "-2147483648 and 2147483647"},
      {356.58, -2147483649.5,
       "Molecular ion mass -2147483649.5 is out of range: its whole part must lie between "
       "-2147483648 and 2147483647"},
      {1e300, 386,
       "Metastable mass 1e+300 is out of range: its whole part must lie between "
       "-2147483648 and 2147483647"},
      {0, 10000000,
       "The search from m* 0 to M+ 10000000 would try 10000002 parent masses; at most "
       "10000000 are allowed"},
  };
  for (const auto& c : cases) {
    CandidateTable table;
    try {
      CandidateTable::Calculate(c.mstar, c.mion, table);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << c.message << ": no error";
    } catch (const LimitError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A refused search must leave no rows behind.
    EXPECT_TRUE(table.empty());
  }
  // M1 runs from 1 to 9999998 + 2, exactly the largest count allowed.
  EXPECT_EQ(SpanOf(0, 9999998).count(), kMaxParentMasses);
  EXPECT_EQ(SpanOf(2147483647.5, 2147483647).count(), 2);  // M1 beyond 32 bits is fine
}

TEST(Search, RowsUseTheSeparatorInForceWhenCalculated) {
  const NumberSeparators saved = CurrentSeparators();
  SetCurrentSeparators({',', '.'});
  CandidateTable table;
  CandidateTable::Calculate(356.58, 386, table);
  // Restored before the row is read, so the commas below can only come from the time of Calculate.
  SetCurrentSeparators(saved);
  EXPECT_EQ(table.Row(0), "     0,002\t   386,000\t   371,000\t    15,000\t   356,583");
}

}  // namespace
}  // namespace quorvel
