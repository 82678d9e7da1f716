// Fuzz target: the candidate search and its table. For any pair of masses the search
// either lists rows or raises one of its documented errors; the rows stand in strictly
// ascending byte order, and each one is the row of a parent mass of the span that
// really lies within the tolerance, its fields the library's digits, whether it is made
// alone or after the row before it. Messages name their masses whole.
//
// Input: the text of m*, a TAB, the text of M+ (read as a field reads them, with "."
// as decimal separator), optionally followed by a second TAB and one byte choosing
// the separator the rows are written with.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Errors.h"
#include "FuzzCheck.h"
#include "RegionalSettings.h"
#include "search/CandidateSearch.h"
#include "search/CandidateTable.h"
#include "search/FieldNumber.h"
#include "search/RowMaker.h"

namespace {

// Searches longer than this are only checked for their limits, to keep runs fast.
constexpr std::int64_t kLongestSearch = 20'000;

bool SameDouble(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (a == 0 && b == 0);
}

// The number written in `text` from `begin` up to the next blank or TAB, read back.
double NumberAt(const std::string& text, std::size_t begin, char separator) {
  std::string plain = text.substr(begin, text.find_first_of(" \t", begin) - begin);
  for (char& c : plain) {
    if (c == separator) {
      c = '.';
    }
  }
  char* end = nullptr;
  const double value = std::strtod(plain.c_str(), &end);
  QUORVEL_FUZZ_CHECK(end == plain.c_str() + plain.size() && !plain.empty());
  return value;
}

void CheckLimitMessage(const std::string& message, double mstar, double mion, char separator) {
  QUORVEL_FUZZ_CHECK(message.find('\0') == std::string::npos);
  const std::string_view search = "The search from m* ";
  const std::string_view mstarRange = "Metastable mass ";
  const std::string_view mionRange = "Molecular ion mass ";
  if (message.rfind(search, 0) == 0) {
    QUORVEL_FUZZ_CHECK(SameDouble(NumberAt(message, search.size(), separator), mstar));
    const std::size_t to = message.find(" to M+ ");
    QUORVEL_FUZZ_CHECK(to != std::string::npos);
    QUORVEL_FUZZ_CHECK(SameDouble(NumberAt(message, to + 7, separator), mion));
    QUORVEL_FUZZ_CHECK(message.find("parent masses; at most 10000000 are allowed") !=
                       std::string::npos);
  } else if (message.rfind(mstarRange, 0) == 0) {
    QUORVEL_FUZZ_CHECK(SameDouble(NumberAt(message, mstarRange.size(), separator), mstar));
  } else {
    QUORVEL_FUZZ_CHECK(message.rfind(mionRange, 0) == 0);
    QUORVEL_FUZZ_CHECK(SameDouble(NumberAt(message, mionRange.size(), separator), mion));
  }
}

// The search's step written out again: whether M1 lies within the tolerance.
bool Matches(double mstar, double m1) {
  const double root = std::sqrt(mstar * m1);
  const double shifted = root + 0.5;
  const double m2 = std::trunc(shifted);
  return std::fabs((shifted - m2) - 0.5) < quorvel::MatchTolerance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t tab = input.find('\t');
  if (tab == std::string_view::npos) {
    return 0;
  }
  const std::size_t second = input.find('\t', tab + 1);
  const std::string_view mionText = input.substr(tab + 1, second - tab - 1);
  const char separator =
      second != std::string_view::npos && second + 1 < size && (data[second + 1] & 1) != 0 ? ','
                                                                                           : '.';
  double mstar = 0;
  double mion = 0;
  try {
    mstar = quorvel::FloatFromFieldText(input.substr(0, tab), {'.', '\0'});
    mion = quorvel::FloatFromFieldText(mionText, {'.', '\0'});
  } catch (const quorvel::Error&) {
    return 0;  // the reading has a target of its own
  }
  quorvel::SetCurrentSeparators({separator, '\0'});

  quorvel::SearchSpan span;
  try {
    span = quorvel::SpanOf(mstar, mion);
  } catch (const quorvel::LimitError& error) {
    CheckLimitMessage(std::string(error.Message()), mstar, mion, separator);
    return 0;
  }
  if (span.count() > kLongestSearch) {
    return 0;
  }

  quorvel::CandidateTable table;
  bool faulted = false;
  try {
    quorvel::CandidateTable::Calculate(mstar, mion, table);
  } catch (const quorvel::FloatingPointError& error) {
    faulted = true;
    QUORVEL_FUZZ_CHECK(error.Message() == "Invalid floating point operation" ||
                       error.Message() == "Floating point overflow");
  }

  std::vector<double> listed;
  std::string previous;
  quorvel::RowMaker rows(table);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string row = table.Row(i);
    // Made one after another, from the row before where it can be, it is the same.
    char made[quorvel::kCandidateRowCapacity];
    QUORVEL_FUZZ_CHECK(std::string(made, rows.Put(i, made)) == row);
    QUORVEL_FUZZ_CHECK(i == 0 || previous < row);
    previous = row;
    const std::size_t m1Field = row.find('\t') + 1;
    const double m1 = NumberAt(row, row.find_first_not_of(' ', m1Field), separator);
    QUORVEL_FUZZ_CHECK(m1 >= static_cast<double>(span.first) &&
                       m1 <= static_cast<double>(span.last) && m1 == std::trunc(m1));
    QUORVEL_FUZZ_CHECK(Matches(mstar, m1));
    QUORVEL_FUZZ_CHECK(row ==
                       quorvel::CandidateRowFromDigits(quorvel::Evaluate(mstar, m1), separator));
    listed.push_back(m1);
  }
  if (!faulted) {
    // Every parent mass within the tolerance is listed.
    std::int64_t matches = 0;
    for (std::int64_t m1 = span.first; m1 <= span.last; ++m1) {
      matches += Matches(mstar, static_cast<double>(m1)) ? 1 : 0;
    }
    QUORVEL_FUZZ_CHECK(static_cast<std::size_t>(matches) == listed.size());
  }
  return 0;
}
