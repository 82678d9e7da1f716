#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Errors.h"
#include "RegionalSettings.h"
#include "search/CandidateSearch.h"
#include "search/CandidateTable.h"
#include "search/DisplayOrder.h"

namespace quorvel {
namespace {

// The display order is defined on the rows' texts; compare the table against the rows
// sorted as strings, byte by byte.
void ExpectTextOrder(double mstar, double mion, char separator, double tolerance = MatchTolerance) {
  const NumberSeparators saved = CurrentSeparators();
  SetCurrentSeparators({separator, '\0'});
  std::vector<std::string> expected;
  CandidateTable table;
  try {
    ListCandidates(
        mstar, mion, [&](const Candidate& c) { expected.push_back(CandidateRow(c, separator)); },
        tolerance);
  } catch (const FloatingPointError&) {
  }
  try {
    CandidateTable::Calculate(mstar, mion, table, tolerance);
  } catch (const FloatingPointError&) {
  }
  SetCurrentSeparators(saved);
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(table.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(table.Row(i), expected[i]) << "row " << i;
  }
}

TEST(DisplayOrder, IsTheRowsTextOrder) {
  for (const char separator : {'.', ','}) {
    SCOPED_TRACE(separator);
    ExpectTextOrder(356.58, 2000, separator);
    ExpectTextOrder(0, 2000, separator);                   // every mass, ties on the error
    ExpectTextOrder(999000.5, 1002000, separator);         // M1 fields grow past ten characters
    ExpectTextOrder(0, 1000100, separator);                // "1000000.000" before "999999.000"
    ExpectTextOrder(-150000, 5, separator);                // negative masses, then 0/0
    ExpectTextOrder(2147480000.5, 2147483647, separator);  // the widest fields
    ExpectTextOrder(-2147483648.0, -2147480000, separator);
    ExpectTextOrder(9999000.5, 10001000, separator);  // seven digits, then eight
    ExpectTextOrder(99000.5, 1002000, separator);     // five, six and seven digits
    ExpectTextOrder(-900000, 0, separator);           // more runs than a merge takes
  }
}

// Rows with every error from 0 to 0.5, each error's M1 running over several widths; and
// every small parent mass, among them the apparent masses that lie on a half thousandth
// exactly (M2 = 89 squared over M1 = 400 is 19.8025).
TEST(DisplayOrder, WidestToleranceIsTheRowsTextOrder) {
  ExpectTextOrder(95000.25, 1003000, '.', kMaxTolerance);
  ExpectTextOrder(20, 3000, '.', kMaxTolerance);
}

// A key made from the last one (the next masses of a decade) is the key made afresh.
TEST(DisplayKey, FromTheLastKeyIsTheKeyAfresh) {
  for (const char separator : {'.', ','}) {
    const DisplayKeyCodec codec(separator);
    DisplayKeyCodec::Memo memo;
    std::mt19937 random(11);
    double m1 = -30;
    for (int i = 0; i < 300000; ++i) {
      m1 += static_cast<double>(random() % 12);
      if (i == 100000) {
        m1 = 99990;
      } else if (i == 200000) {
        m1 = 999990;
      }
      const Candidate candidate{0.0021 * (i % 7), m1, 0};
      ASSERT_EQ(codec.KeyOf(candidate, memo), codec.KeyOf(candidate)) << m1;
    }
  }
}

// Keys of a few runs are merged, keys of many take the general sort, short lists are
// sorted on their errors first: each gives the order of the integers.
TEST(SortForDisplay, GivesAscendingKeysForAnyArrival) {
  std::mt19937_64 random(3);
  for (const std::size_t runs : {1, 2, 3, 16, 17, 5000}) {
    for (const std::size_t size : {1, 2, 20, 512, 513, 100000}) {
      DisplayKeys keys(size);
      for (DisplayKey& key : keys) {
        key = (random() % 501) << DisplayKeyCodec::kErrorShift | (random() >> 20);
      }
      // Within each error, `runs` ascending stretches.
      DisplayKeys arrival = keys;
      std::sort(arrival.begin(), arrival.end(), [](DisplayKey a, DisplayKey b) {
        return (a & 0xFFFFFFFFFFFF) < (b & 0xFFFFFFFFFFFF);
      });
      for (std::size_t r = 0; r < runs && runs > 1; ++r) {
        const std::size_t begin = size * r / runs;
        std::rotate(arrival.begin() + static_cast<std::ptrdiff_t>(begin),
                    arrival.begin() + static_cast<std::ptrdiff_t>(begin + (size / runs) / 2),
                    arrival.begin() + static_cast<std::ptrdiff_t>(size * (r + 1) / runs));
      }
      std::sort(keys.begin(), keys.end());
      SortForDisplay(arrival);
      ASSERT_EQ(arrival, keys) << runs << " runs of " << size;
    }
  }
}

}  // namespace
}  // namespace quorvel
