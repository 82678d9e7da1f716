/*
 * The command line is read in two passes of thought: one loop over the arguments stores values and
 * notes which options were given, then a chain of checks decides whether they go together. The
 * number readers share NumberOf, so a bad value ends in a UsageError naming its option. The checks
 * run from the most particular command to plain rows, and each command that is settled returns at
 * once, so later checks may rely on the earlier ones having passed. Moving one changes which
 * combinations reach it.
 */
#include "Options.h"

#include "spectrum/QueryScores.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "Errors.h"
#include "chemistry/Formula.h"
#include "search/CandidateSearch.h"
#include "search/FieldNumber.h"

namespace quorvel::cli {
namespace {

// The number `text` (in the locale's notation) where `inRange` takes it; else a usage
// error of `option` "must be a number <range>".
double NumberOf(std::string_view text, NumberSeparators separators, std::string_view option,
                const std::string& range, bool (*inRange)(double)) {
  // Made before the parse because text that is no number and a number out of range give the same
  // message.
  const std::string message =
      std::string(option) + " must be a number " + range + ", not '" + std::string(text) + "'";
  double value = 0;
  try {
    value = FloatFromFieldText(text, separators);
  } catch (const Error&) {
    throw UsageError(message);
  }
  // The ranges are comparisons that must hold, so a NaN fails them and is refused too.
  if (!inRange(value)) {
    throw UsageError(message);
  }
  return value;
}

// The message spells out the limit by hand while the test uses kMaxTolerance, so a change to the
// constant needs the text changed as well.
double ToleranceOf(std::string_view text, NumberSeparators separators) {
  // The range in the notation the value is read in: "0,5" where that is how 0.5 is written.
  return NumberOf(text, separators, "--tolerance",
                  "above 0 and at most 0" + std::string(1, separators.decimal) + "5",
                  [](double v) { return v > 0 && v <= kMaxTolerance; });
}

double MinIntensityOf(std::string_view text, NumberSeparators separators) {
  return NumberOf(text, separators, "--min-intensity", "from 0 to 100",
                  [](double v) { return v >= 0 && v <= 100; });
}

double MinHeightOf(std::string_view text, NumberSeparators separators) {
  return NumberOf(text, separators, "--min-height", "from 0 to 100",
                  [](double v) { return v >= 0 && v <= 100; });
}

// The m* of --mstar: numbers above 0 joined by commas (or blanks), at least one.
std::vector<double> MstarListOf(std::string_view text, NumberSeparators separators) {
  // With "356.5, 400" the comma ends the first item at 5, the blank at 6 gives an empty item that
  // is skipped, and 400 runs to the end. Where the comma is the decimal sign, semicolons separate
  // instead.
  std::vector<double> values;
  std::size_t at = 0;
  // The position may equal the size after a trailing separator; substr then gives an empty item,
  // which is skipped like the others.
  while (at <= text.size()) {
    std::size_t end = text.find_first_of(separators.decimal == ',' ? "; " : ", ", at);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view item = text.substr(at, end - at);
    if (!item.empty()) {
      values.push_back(NumberOf(item, separators, "--mstar", "of m* values above 0",
                                [](double v) { return v > 0 && v <= 1e9; }));
    }
    at = end + 1;
  }
  // Reached with empty text or with separators alone, since empty items are no error by
  // themselves.
  if (values.empty()) {
    throw UsageError("--mstar needs at least one m*");
  }
  return values;
}

// The upper bound also keeps infinity out.
double VoltageOf(std::string_view text, NumberSeparators separators) {
  return NumberOf(text, separators, "--voltage", "of volts above 0",
                  [](double v) { return v > 0 && v <= 1e9; });
}

spectrum::MassTolerance MassToleranceOf(std::string_view text) {
  const auto tolerance = spectrum::ReadMassTolerance(text);
  // Written as a negated comparison so that a NaN is refused as well.
  if (!tolerance || !(tolerance->value <= 1e6)) {
    throw UsageError("--mass-tolerance must be a number of mDa (5) or of ppm (10ppm), not '" +
                     std::string(text) + "'");
  }
  return *tolerance;
}

// 0 stands for a bad index throughout, so empty text, "0" and "12a" all end in the same error,
// while "007" is read as 7.
std::size_t IndexOf(std::string_view text) {
  std::size_t index = 0;
  for (const char c : text) {
    // The size is tested before the next digit is added: the largest value that can come out is
    // 1000000009, which fits even 32 bits.
    if (c < '0' || c > '9' || index > 100000000) {
      index = 0;
      break;
    }
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  if (index == 0) {
    throw UsageError("--index must be a whole number from 1, not '" + std::string(text) + "'");
  }
  return index;
}

// Names must match exactly, in lower case. ParseOptions handles "dot" before calling this, so it
// is not among the names here.
Format FormatOf(std::string_view name) {
  if (name == "tab") {
    return Format::kTab;
  }
  if (name == "csv") {
    return Format::kCsv;
  }
  if (name == "json") {
    return Format::kJson;
  }
  throw UsageError("--format must be tab, csv or json, not '" + std::string(name) + "'");
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv, NumberSeparators separators) {
  Options options;
  std::string positional[2];
  int positionals = 0;
  // These flags record that an option was given, which its value cannot show when it equals the
  // default.
  bool indexGiven = false;
  bool minGiven = false;
  bool partnersGiven = false;
  bool minHeightGiven = false;
  bool mstarGiven = false;
  bool compareGiven = false;
  bool searchGiven = false;
  bool topGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument whatever it looks like, so "--format --batch" reads "--batch" as the
    // format. Advancing i here keeps the loop from seeing the value again as an option. The view
    // points into argv and stays valid after the call.
    const auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) {
        throw UsageError(std::string(arg) + " needs a value");
      }
      return argv[++i];
    };
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--batch") {
      options.batch = true;
      options.batchFile = value();
    } else if (arg == "--skip-header") {
      options.skipHeader = true;
    } else if (arg == "--tolerance") {
      options.tolerance = ToleranceOf(value(), separators);
    } else if (arg == "--losses") {
      options.losses = true;
    } else if (arg == "--peaks" || arg == "--spectrum" || arg == "--transitions" ||
               arg == "--candidates" || arg == "--scheme") {
      // kRows means that no command was chosen yet, so giving the same one twice is refused as
      // well.
      if (options.command != Options::Command::kRows) {
        throw UsageError(
            "--peaks, --spectrum, --transitions, --candidates and --scheme go one at a time");
      }
      options.command = arg == "--peaks"         ? Options::Command::kPeaks
                        : arg == "--spectrum"    ? Options::Command::kSpectrumRows
                        : arg == "--transitions" ? Options::Command::kTransitions
                        : arg == "--scheme"      ? Options::Command::kScheme
                                                 : Options::Command::kCandidates;
      options.spectrumFile = value();
    } else if (arg == "--index") {
      options.index = IndexOf(value());
      indexGiven = true;
    } else if (arg == "--min-intensity") {
      options.minIntensity = MinIntensityOf(value(), separators);
      minGiven = true;
    } else if (arg == "--partners") {
      if (partnersGiven) {
        throw UsageError("--partners goes once");
      }
      partnersGiven = true;
      // Two statements, so the values are surely taken in order: the precursor first, then the
      // product.
      options.partners[0] = std::string(value());
      options.partners[1] = std::string(value());
    } else if (arg == "--min-height") {
      options.minHeight = MinHeightOf(value(), separators);
      minHeightGiven = true;
    } else if (arg == "--charges") {
      options.charges = true;
    } else if (arg == "--voltage") {
      options.voltage = VoltageOf(value(), separators);
    } else if (arg == "--mass-tolerance") {
      options.massTolerance = MassToleranceOf(value());
    } else if (arg == "--format") {
      const std::string_view name = value();
      // Both members are set on each --format, so a later "csv" undoes an earlier "dot". With dot,
      // format is only a filler and the flag is what counts.
      options.dot = name == "dot";
      options.format = options.dot ? Format::kTab : FormatOf(name);
    } else if (arg == "--compare") {
      if (options.command != Options::Command::kRows) {
        throw UsageError("--compare goes alone");
      }
      options.command = Options::Command::kCompare;
      options.spectrumFile = std::string(value());
      options.secondFile = std::string(value());
    } else if (arg == "--search") {
      // Only noted here: the command stays with --spectrum until the loop is done, so the two
      // options can come in either order.
      searchGiven = true;
      options.secondFile = std::string(value());
    } else if (arg == "--top") {
      const std::string_view text = value();
      std::size_t top = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), top);
      // The parse must reach the end of the text, which refuses "10x"; empty text, a sign and a
      // number too large for the type are refused too.
      if (error != std::errc() || end != text.data() + text.size() || top == 0 || top > 1000000) {
        throw UsageError("--top must be a whole number from 1, not '" + std::string(text) + "'");
      }
      options.top = top;
      topGiven = true;
    } else if (arg == "--score") {
      options.score = std::string(value());
      if (!spectrum::ScoreNamed(options.score)) {
        throw UsageError(
            "--score must be cosine, weighted_cosine, match_factor, "
            "reverse_match_factor or modified_cosine, not '" +
            options.score + "'");
      }
      // Shares the flag of --top, as both are bound to --search by the same check.
      topGiven = true;
    } else if (arg == "--index-b") {
      options.secondIndex = IndexOf(value());
      // The flag covers the options that --compare takes, two of which --search takes too; that is
      // why the search check below does not test it.
      compareGiven = true;
    } else if (arg == "--mz-tolerance") {
      options.compare.tolerance = NumberOf(value(), separators, "--mz-tolerance", "of m/z from 0",
                                           [](double v) { return v >= 0 && v <= 1000; });
      compareGiven = true;
    } else if (arg == "--weights") {
      const std::string_view text = value();
      // The separator gives way to the decimal sign: "3,0.6" or "3;0,6" sets mzPower to 3 and
      // intensityPower to 0.6.
      const auto comma = text.find(separators.decimal == ',' ? ';' : ',');
      if (comma == std::string_view::npos) {
        throw UsageError("--weights needs two exponents, m/z and intensity: 3,0.6");
      }
      const auto exponent = [&](std::string_view part) {
        return NumberOf(part, separators, "--weights", "of exponents from 0 to 10",
                        [](double v) { return v >= 0 && v <= 10; });
      };
      options.compare.mzPower = exponent(text.substr(0, comma));
      options.compare.intensityPower = exponent(text.substr(comma + 1));
      compareGiven = true;
    } else if (arg == "--mstar") {
      options.givenMstar = MstarListOf(value(), separators);
      mstarGiven = true;
    } else if (arg == "--formula") {
      options.formula = std::string(value());
      // Parsed only to refuse a bad formula early; the options keep the text.
      if (!spectrum::CompositionOf(options.formula)) {
        throw UsageError("--formula needs a formula, not '" + options.formula + "'");
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      // Only two dashes make an unknown option. An argument such as "-5" counts as a positional
      // one and is left to whoever reads the masses.
      throw UsageError("unknown option " + std::string(arg));
    } else {
      if (positionals == 2) {
        throw UsageError("too many arguments");
      }
      positional[positionals++] = std::string(arg);
    }
  }
  // Help skips the checks of combinations, but not the loop: a malformed value before or after
  // --help still throws.
  if (options.help) {
    return options;
  }
  using Command = Options::Command;
  // Must come before the other checks, because until here a search looks like a request for the
  // rows of a spectrum.
  if (searchGiven) {
    if (options.command != Command::kSpectrumRows) {
      throw UsageError("--search LIBRARY goes with --spectrum FILE, the spectrum searched for");
    }
    if (positionals != 0 || options.batch || options.losses || options.charges || options.voltage ||
        options.massTolerance || partnersGiven || minGiven || options.dot ||
        options.secondIndex != 1) {
      throw UsageError(
          "--search takes a library and --spectrum FILE, and only --index, "
          "--top, --score, --mz-tolerance, --weights and --format");
    }
    options.command = Command::kSearch;
    return options;
  }
  // A search has returned by now, so either option was given without one.
  if (topGiven) {
    throw UsageError("--top and --score go with --search");
  }
  if (compareGiven && options.command != Command::kCompare) {
    throw UsageError(
        "--index-b goes with --compare; --mz-tolerance and --weights with "
        "--compare and --search");
  }
  // Has to follow the check on compareGiven, which lets the comparison options through for this
  // command alone.
  if (options.command == Command::kCompare) {
    if (positionals != 0 || options.batch || options.losses || options.charges || options.voltage ||
        options.massTolerance || partnersGiven || minGiven || options.dot) {
      throw UsageError(
          "--compare takes two files, and only --index, --index-b, "
          "--mz-tolerance, --weights and --format");
    }
    return options;
  }
  if (options.dot && options.command != Command::kScheme) {
    throw UsageError("--format dot goes with --scheme");
  }
  if ((mstarGiven || !options.formula.empty()) && options.command != Command::kScheme) {
    throw UsageError("--mstar and --formula go with --scheme");
  }
  // Returning here lets the checks on --charges and --voltage further down assume another command;
  // a scheme accepts both.
  if (options.command == Command::kScheme) {
    if (positionals != 0 || options.batch || options.losses || options.massTolerance ||
        partnersGiven || minGiven || minHeightGiven) {
      throw UsageError(
          "--scheme takes a file, and only --index, --charges, --voltage, "
          "--mstar, --formula and --format");
    }
    return options;
  }
  // A scheme with --min-height was refused above, so what is left is a missing --partners.
  if (minHeightGiven && !partnersGiven) {
    throw UsageError("--min-height goes with --partners");
  }
  if (partnersGiven) {
    // With --partners, --spectrum names the profile the partners are looked for in.
    if (options.command != Command::kRows && options.command != Command::kSpectrumRows) {
      throw UsageError("--partners goes with --spectrum only");
    }
    if (positionals != 0 || options.batch || options.losses || options.charges || options.voltage ||
        options.massTolerance) {
      throw UsageError(
          "--partners takes two formulas, and only --spectrum, --index, "
          "--min-height and --format");
    }
    // Without --spectrum the partners are worked out from the formulas alone, and there is no
    // record to choose.
    if (indexGiven && options.command != Command::kSpectrumRows) {
      throw UsageError("--index goes with a spectrum file");
    }
    const auto precursor = spectrum::CompositionOf(options.partners[0]);
    const auto product = spectrum::CompositionOf(options.partners[1]);
    // Both formulas are checked before either is dereferenced below, and the message names the one
    // that failed.
    for (std::size_t i = 0; i < 2; ++i) {
      if (!(i == 0 ? precursor : product)) {
        throw UsageError("--partners needs two formulas, not '" + options.partners[i] + "'");
      }
    }
    // The product must be held by the precursor and differ from it, so giving the same formula
    // twice is refused.
    if (!spectrum::Holds(*precursor, *product) || *precursor == *product) {
      throw UsageError("--partners: " + options.partners[1] + " is not a fragment of " +
                       options.partners[0]);
    }
    // Set last, as the checks above still need to know whether --spectrum was given.
    options.command = Command::kPartners;
    return options;
  }
  // The commands left are rows, peaks, spectrum rows, transitions and candidates; the others have
  // returned or thrown.
  const bool spectrum = options.command != Command::kRows;
  if (indexGiven && !spectrum) {
    throw UsageError("--index goes with a spectrum file");
  }
  if (minGiven && options.command != Command::kTransitions) {
    throw UsageError("--min-intensity goes with --transitions");
  }
  if (options.charges &&
      (options.command == Command::kPeaks || options.command == Command::kTransitions)) {
    throw UsageError("--charges goes with rows and --candidates");
  }
  if (options.voltage && options.command != Command::kCandidates) {
    throw UsageError("--voltage goes with --candidates");
  }
  // The tolerance only affects the loss_hint field and needs measured peaks, hence both a spectrum
  // and --losses.
  if (options.massTolerance && (options.command != Command::kSpectrumRows || !options.losses)) {
    throw UsageError("--mass-tolerance goes with --spectrum and --losses");
  }
  // Peaks, transitions and candidates end here, so all that follows deals with rows.
  if (spectrum && options.command != Command::kSpectrumRows) {
    if (positionals != 0 || options.batch) {
      throw UsageError("--peaks, --transitions and --candidates take no masses and no batch");
    }
    if (options.losses) {
      throw UsageError("--losses goes with rows");
    }
    return options;
  }
  // One mass is enough with a spectrum. Given two, the call goes on to the end and takes M+ from
  // the command line.
  if (options.command == Command::kSpectrumRows && !options.batch && positionals == 1) {
    options.mstar = positional[0];
    return options;  // M+ comes from the spectrum
  }
  // Comes before the count of masses so that a batch with masses gets this message and not the
  // bare usage line.
  if (options.batch && positionals != 0) {
    throw UsageError("MSTAR and MION go into the batch file, not the command line");
  }
  if (!options.batch && positionals != 2) {
    throw UsageError("");  // the usage line says it all
  }
  if (options.skipHeader && !options.batch) {
    throw UsageError("--skip-header goes with --batch");
  }
  // In a batch no masses were given, so both stay empty.
  options.mstar = positional[0];
  options.mion = positional[1];
  return options;
}

}  // namespace quorvel::cli
