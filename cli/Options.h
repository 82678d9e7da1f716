#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "RegionalSettings.h"
#include "chemistry/LossFormulas.h"
#include "search/CandidateSearch.h"
#include "spectrum/Similarity.h"

namespace quorvel::cli {

// The shapes quorvel-calc writes its rows in.
enum class Format {
  kTab,   // the window's export: padded fields, TABs, CR LF
  kCsv,   // RFC 4180 with a header, "." as decimal separator, LF
  kJson,  // one JSON document, an array of calculations
};

// What the command line asks for.
struct Options {
  std::string batchFile;              // "-" is standard input
  double tolerance = MatchTolerance;  // --tolerance T
  Format format = Format::kTab;
  std::string mstar;  // MSTAR and MION, without --batch
  std::string mion;   // may be empty with --spectrum: the spectrum's M+
  // A spectrum file: its points (--peaks), the rows with its intensities (--spectrum),
  // the transitions its peaks allow (--transitions) or its broad peaks (--candidates).
  enum class Command {
    kRows,
    kPeaks,
    kSpectrumRows,
    kTransitions,
    kCandidates,
    kPartners,
    kScheme,
    kCompare,
    kSearch
  };
  Command command = Command::kRows;
  std::string spectrumFile;
  std::size_t index = 1;          // --index N: the file's spectrum N, from 1
  double minIntensity = 1;        // --min-intensity P, per cent of the base peak
  std::optional<double> voltage;  // --voltage V with --candidates: the accelerating voltage
  std::optional<spectrum::MassTolerance> massTolerance;  // --mass-tolerance T, --spectrum
  // --partners PRECURSOR PRODUCT: the formulas, and --min-height P in per cent.
  std::array<std::string, 2> partners;
  double minHeight = 1;
  // --scheme FILE: the m* given for a spectrum of sticks (--mstar LIST) and --formula F
  // where the file has none.
  std::vector<double> givenMstar;
  std::string formula;
  // --compare A B: B's file and --index-b J; the m/z tolerance of accurate masses
  // (--mz-tolerance T) and the weighted cosine's exponents (--weights A,B).
  std::string secondFile;
  std::size_t secondIndex = 1;
  spectrum::CompareOptions compare;
  // --search LIBRARY (in secondFile) --spectrum FILE: --top N hits by --score NAME.
  std::size_t top = 10;
  std::string score = "match_factor";
  // Switches, together for the struct's size.
  bool help = false;
  bool batch = false;       // --batch FILE
  bool skipHeader = false;  // --skip-header
  bool losses = false;      // --losses: what each row's loss may be, as a last field
  bool charges = false;     // --charges: every charge case, not only 1 -> 1
  bool dot = false;         // --format dot with --scheme: a Graphviz digraph (format is kTab)
};

// Arguments that make no command: the message says what is wrong (exit status 2).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments. --tolerance takes a number in the locale's notation, above 0 and
// at most 0.5. Without --batch there must be exactly MSTAR and MION (with --spectrum,
// MION may be left out); with it, none. --peaks, --transitions and --candidates take
// no masses, and none of the four spectrum options goes with another. --charges goes
// with rows and --candidates, --voltage (above 0) with --candidates, --mass-tolerance
// ("5" mDa, "10ppm"; not negative) with --spectrum and --losses. --partners takes two
// formulas, the second part of the first, and may have --spectrum FILE (its profile) and
// --min-height P (0 to 100). --scheme FILE takes --charges, --voltage, --index, --mstar
// LIST (m* above 0, comma-separated) and --formula F, and alone --format dot. --compare
// A B takes --index, --index-b, --mz-tolerance (not negative), --weights and --format.
//   {"356.58", "386"}                              -> MSTAR 356.58, MION 386
//   {"--batch", "-", "--format", "csv"}            -> a batch from standard input, CSV
//   {"--tolerance", "0.6", "1", "2"}               -> UsageError naming the range
Options ParseOptions(int argc, const char* const* argv, NumberSeparators separators);

}  // namespace quorvel::cli
