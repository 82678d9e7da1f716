// Writes the rows of MSTAR MION (read with "." as decimal separator) the slow way, as the
// reference for quorvel-calc's tab output: every field from the library's 18-digit
// decimal form, the rows sorted as strings, CR LF after each. Rows found before a
// floating-point fault are written too. Exit status 1 for any error, after the rows.
// usage: reference_rows MSTAR MION [TOLERANCE]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Errors.h"
#include "search/CandidateSearch.h"
#include "search/FieldNumber.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: reference_rows MSTAR MION [TOLERANCE]\n", stderr);
    return 2;
  }
  std::vector<std::string> rows;
  int status = 0;
  try {
    const quorvel::NumberSeparators separators{'.', '\0'};
    const double mstar = quorvel::FloatFromFieldText(argv[1], separators);
    const double mion = quorvel::FloatFromFieldText(argv[2], separators);
    const double tolerance = argc > 3 ? std::strtod(argv[3], nullptr) : quorvel::MatchTolerance;
    quorvel::ListCandidates(
        mstar, mion,
        [&rows](const quorvel::Candidate& c) {
          rows.push_back(quorvel::CandidateRowFromDigits(c, '.'));
        },
        tolerance);
  } catch (const quorvel::Error& error) {
    std::fprintf(stderr, "reference_rows: %s\n", std::string(error.Message()).c_str());
    status = 1;
  }
  std::sort(rows.begin(), rows.end());
  for (const std::string& row : rows) {
    std::fwrite(row.data(), 1, row.size(), stdout);
    std::fputs("\r\n", stdout);
  }
  return std::fflush(stdout) == 0 ? status : 1;
}
