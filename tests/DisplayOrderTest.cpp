#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CandidateSearch.h"
#include "CandidateTable.h"
#include "Errors.h"
#include "RegionalSettings.h"

namespace quorvel {
namespace {

// The display order is defined on the rows' texts; compare the table against the rows
// sorted as strings, byte by byte.
void ExpectTextOrder(double mstar, double mion, char separator) {
  const NumberSeparators saved = CurrentSeparators();
  SetCurrentSeparators({separator, '\0'});
  std::vector<std::string> expected;
  CandidateTable table;
  try {
    ListCandidates(mstar, mion,
                   [&](const Candidate& c) { expected.push_back(CandidateRow(c, separator)); });
  } catch (const FloatingPointError&) {
  }
  try {
    CandidateTable::Calculate(mstar, mion, table);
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
  }
}

}  // namespace
}  // namespace quorvel
