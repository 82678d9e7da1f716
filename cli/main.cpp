// quorvel-calc: the metastable-ion search for scripts and batches. Prints the rows
// that the window's Export writes for the same two masses, or, for a batch of
// calculations, every one's rows in turn, as tab-delimited records, CSV or JSON.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "CompareRun.h"
#include "Errors.h"
#include "Options.h"
#include "Output.h"
#include "PartnersRun.h"
#include "RegionalSettings.h"
#include "Run.h"
#include "SchemeRun.h"
#include "SearchRun.h"
#include "PeaksRun.h"
#include "SpectrumRun.h"
#include "io/ErrorMessage.h"

namespace {

using quorvel::cli::Format;
using quorvel::cli::Options;

// The short form for wrong arguments, printed below the message that names the mistake. The long
// text below goes out only for help, on standard output.
constexpr const char* kUsageLine = "usage: quorvel-calc MSTAR MION (see quorvel-calc --help)\n";

// The compiler joins these adjacent literals into one string, so each line needs its own newline
// escape and a quote inside needs a backslash. Limits and defaults given here repeat those of the
// code that applies them and must change with it. The dication example can be traced through
// EvaluateCharge: for m* 101.77, M1 78 and 2 -> 1 the M2 asked for is sqrt(101.77 * 78 / 2) =
// 63.0002, which rounds to 63 with an error of 0.0002. Its m* lies above M+ because 63 exceeds 78
// / 1.414 = 55.2.
constexpr const char* kUsage =
    "usage: quorvel-calc [--tolerance T] [--format tab|csv|json] [--losses] [--charges]\n"
    "                    MSTAR MION\n"
    "       quorvel-calc [--tolerance T] [--format tab|csv|json] [--losses] [--charges]\n"
    "                    [--skip-header] --batch FILE\n"
    "       quorvel-calc --spectrum FILE [--index N] [--mass-tolerance T] [options as above]\n"
    "                    MSTAR [MION]\n"
    "       quorvel-calc --peaks FILE [--format F]\n"
    "       quorvel-calc --transitions FILE [--index N] [--min-intensity P] [--format F]\n"
    "       quorvel-calc --candidates FILE [--index N] [--charges] [--voltage V] [--format F]\n"
    "       quorvel-calc --partners PRECURSOR PRODUCT [--min-height P] [--spectrum FILE\n"
    "                    [--index N]] [--format F]\n"
    "       quorvel-calc --scheme FILE [--index N] [--charges] [--voltage V] [--mstar LIST]\n"
    "                    [--formula F] [--format tab|csv|json|dot]\n"
    "       quorvel-calc --compare A B [--index N] [--index-b N] [--mz-tolerance T]\n"
    "                    [--weights A,B] [--format F]\n"
    "       quorvel-calc --search LIBRARY --spectrum FILE [--index N] [--top N]\n"
    "                    [--score NAME] [--mz-tolerance T] [--weights A,B] [--format F]\n"
    "Lists the parent -> fragment pairs M1 -> M2 whose metastable peak M2*M2/M1 lies at\n"
    "MSTAR, for M1 up to MION + 2, in the order the window's list shows them: error, M1,\n"
    "M2, M1 - M2, M2*M2/M1. Numbers are read with the locale's decimal and thousands\n"
    "separators.\n"
    "\n"
    "  --batch FILE     one calculation per line of FILE (- for standard input): m* and M+\n"
    "                   separated by a TAB or blanks; blank lines and lines starting with #\n"
    "                   are skipped. A line that fails is reported as \"line N: ...\" on\n"
    "                   standard error and the batch goes on; the exit status is then 1.\n"
    "                   A line of more than 65536 bytes is such a failure.\n"
    "  --skip-header    with --batch: skip the first line.\n"
    "  --tolerance T    list the parent masses whose error is below T (above 0, at most\n"
    "                   0.5) instead of 0.07.\n"
    "  --format tab     (default) the window's export: ten-character fields with three\n"
    "                   decimals in the locale's notation, TABs, CR LF; with --batch each\n"
    "                   row starts with two fields, the line's m* and M+ as written.\n"
    "  --format csv     RFC 4180: the header mstar,mion,error,m1,m2,loss,mstar_pair, then a\n"
    "                   line per row, numbers with \".\" and without padding, LF line ends.\n"
    "  --format json    one JSON array of calculations: {\"mstar\": text, \"mion\": text,\n"
    "                   \"rows\": [{\"error\", \"m1\", \"m2\", \"loss\", \"mstar_pair\"}, ...]},\n"
    "                   with \"error\": message for a calculation that failed.\n"
    "  --losses         one more field a row (TAB field, CSV column loss_hint, JSON member\n"
    "                   loss_hint): what a neutral loss M1 - M2 of that nominal mass may be\n"
    "                   in EI spectra, its formulas joined by \" or \" (\"C2H4 or CO\");\n"
    "                   \"unusual\" for 3 to 14 and 21 to 24, losses rarely or never seen\n"
    "                   from a molecular ion; empty for any other loss. The facts come from\n"
    "                   published sources, listed in the guide (/usr/share/doc/quorvel/\n"
    "                   guide.html, \"What a loss may be\").\n"
    "  --charges        the rows of every charge case z1 -> z2 in one list, ordered as above,\n"
    "                   each with two more fields z1 and z2 after the five (CSV columns and\n"
    "                   JSON members z1, z2), and M2*M2/M1 as the case's m*,\n"
    "                   (M2/z2)^2/(M1/z1):\n"
    "                   1 -> 1  a neutral lost: m* = M2^2/M1, M1 from above m* (the rows\n"
    "                           without --charges, unchanged);\n"
    "                   2 -> 1  a dication splitting into two ions, or catching an electron\n"
    "                           and losing a neutral: m* = 2 M2^2/M1, M1 from above m*/2;\n"
    "                           the heavy ion lands above the dication's m/z, and above M+\n"
    "                           once M2 > M1/1.414 (101.77 78 gives 78 -> 63);\n"
    "                   2 -> 2  a dication losing a neutral: m* = M2^2/(2 M1), M1 from\n"
    "                           above 2 m*;\n"
    "                   1 -> 2  charge stripping, M1 = M2 = M: m* = M/4 (23 for M 92);\n"
    "                   2 -> 1  electron capture, M1 = M2 = M: m* = 2 M.\n"
    "                   M1 runs up to MION + 2 in every case. The error is the distance of\n"
    "                   the M2 that m* asks for, z2*sqrt(m* M1/z1), from the whole M2.\n"
    "\n"
    "Spectrum files: JCAMP-DX, MSP libraries, MassBank records and two-column peak lists,\n"
    "told from their content. A spectrum that cannot be read is reported as\n"
    "\"FILE:LINE: ...\" and the others are used; the exit status is then 1.\n"
    "  --peaks FILE     the points of every spectrum, ascending by m/z: tab and csv a line\n"
    "                   per point (index, title, formula, mion, mz, intensity), json\n"
    "                   [{\"index\", \"title\", \"formula\", \"mion\", \"points\": [[mz, y]]}].\n"
    "  --spectrum FILE  the rows with two more fields: the intensities of M1 and M2 in per\n"
    "                   cent of the base peak, empty where the spectrum has no peak at that\n"
    "                   whole mass (a point within 0.4 of it, above zero); MION defaults to\n"
    "                   the spectrum's M+ (from its formula, or a whole MW). With --losses\n"
    "                   and a spectrum whose formula is known, formulas the molecule does\n"
    "                   not hold are left out.\n"
    "  --mass-tolerance T  with --spectrum and --losses: where the peaks at M1 and M2 both\n"
    "                   have a measured m/z (not a whole number), the loss field holds the\n"
    "                   formulas within T of the measured loss, each with its difference\n"
    "                   (\"CO (-0.4 mDa)\"), or \"none within T mDa\". T is in mDa (5) or in\n"
    "                   ppm (10ppm), for each peak; the loss allows both peaks' errors.\n"
    "  --index N        the file's spectrum N (from 1; default 1).\n"
    "  --transitions FILE  every pair of whole-mass peaks M1 > M2 stronger than P per cent\n"
    "                   (--min-intensity P, default 1): M1, M2, loss, the m* they would give,\n"
    "                   both intensities, and for profile data whether a broad peak lies at\n"
    "                   that m*. A pair of an ion and its own isotope peak (M+1, M+2) is\n"
    "                   left out.\n"
    "  --candidates FILE  the broad peaks of profile data that may be metastable: apex,\n"
    "                   width at half height, height in per cent of the base peak; then\n"
    "                   a pair of ions whose peaks the spectrum shows and whose m* lies\n"
    "                   within half that width of the apex: M1, M2, (with --charges z1,\n"
    "                   z2,) m*, both intensities (with --charges, then the m/z each was\n"
    "                   read at: an ion of mass M and charge z stands at M/z, an odd mass\n"
    "                   doubly charged at a half mass). A line per pair, closest first; a\n"
    "                   broad peak that no pair explains has empty pair fields (JSON null).\n"
    "  --voltage V      with --candidates: the instrument's accelerating voltage in volts;\n"
    "                   each pair then ends in release_mev, the kinetic energy released\n"
    "                   (T0.5, meV) from the peak's width with an ordinary peak's width\n"
    "                   there (from the spectrum's resolving power) taken off, or \"not\n"
    "                   measurable\" where the peak is no wider than that.\n"
    "  --partners PRECURSOR PRODUCT  the isotope partners of a transition given by the\n"
    "                   two ions' formulas (the neutral is their difference): an ion\n"
    "                   with a heavy atom (13C, 2H, 15N, 18O, 29Si, 30Si, 34S, 37Cl, 81Br)\n"
    "                   fragments apart from the all-light one, so each heavy atom kept\n"
    "                   or lost moves the metastable peak to an m* of its own. A record each, the "
    "all-light\n"
    "                   one first: M1, M2, m* from nominal masses, the height against the\n"
    "                   all-light transition (binomial, atoms independent, isotope effects\n"
    "                   on the rate left out), the heavy atoms kept and lost ([37Cl],\n"
    "                   [13C]2), and M1, M2, m* from exact masses. Partners below\n"
    "                   --min-height P per cent (default 1) are left out. With --spectrum\n"
    "                   FILE (a profile), each partner's broad peak height against the\n"
    "                   all-light one's, or \"hidden under m/z X\" where its m* falls inside\n"
    "                   another peak.\n"
    "  --scheme FILE    the fragmentation scheme: each broad peak of a profile (or each m*\n"
    "                   of --mstar 81.07,56.47 for a spectrum of sticks) is a group of the\n"
    "                   steps M1 -> M2 that could make it, each scored by a sum of parts\n"
    "                   (natural logarithms): position, -0.5 (d/sigma)^2 of m* in the\n"
    "                   peak (sigma FWHM/2.355 and 0.04 u of mass defect); heights, ln of\n"
    "                   both intensities' geometric mean as a share of the base peak;\n"
    "                   loss, by how often EI spectra show it: ln 100 for the commonest\n"
    "                   (CO, CH3, C2H2 and the like), ln 50, 10 and 5 for rarer ones,\n"
    "                   ln 0.1 for one the loss table lacks (the tiers in the README); partners, "
    "ln 2 where the 13C\n"
    "                   partner's broad peak is found at about its height, -ln 2 where it\n"
    "                   is missing, 0 where hidden; exact, the position again from\n"
    "                   accurate masses; precursor, ln 2 where M1 is M+ or made by another\n"
    "                   step. A group's best step is chosen (confirmed) where it leads the\n"
    "                   next by ln 3, else the group stays open and says why; a weaker\n"
    "                   broad peak at a chosen step's 13C partner is that partner. tab and\n"
    "                   csv: a record per step (group, m1, m2, z1, z2, mstar, observed,\n"
    "                   width, loss, loss_hint, score, chosen, release_mev, partners,\n"
    "                   parts); json: {\"nodes\", \"steps\", \"groups\"}; dot: a Graphviz\n"
    "                   digraph, chosen steps \"* -OCH3 (31)\", open groups' steps dashed.\n"
    "                   --formula F gives a file without one its formula and M+.\n"
    "  --compare A B    the scores of two spectra, on whole m/z (ceil(m - 0.649), summed)\n"
    "                   or, where both carry accurate masses, within --mz-tolerance T\n"
    "                   (default 0.1): the plain cosine, the cosine of m^a I^b (--weights\n"
    "                   a,b, default 3,0.6), the identity and reverse match factors\n"
    "                   (0-999) and the modified cosine (an analogue score); then the\n"
    "                   shared peaks, and the peaks left out (metastable, doubly charged).\n"
    "  --search LIBRARY  the --top N (default 10) records of LIBRARY that score best by\n"
    "                   --score (match_factor, or cosine, weighted_cosine,\n"
    "                   reverse_match_factor, modified_cosine) against --spectrum FILE:\n"
    "                   rank, index, title, the five scores and the shared peaks' count.\n"
    "\n"
    "Exit status: 0 done, 1 an error (or a failed batch line), 2 wrong arguments.\n";

// Reports an error and gives the exit status for it, so that a caller ends with "return
// Fail(error)". The exception comes by reference, which keeps its own type visible to MessageOf;
// taken by value it would be cut down to a plain std::exception and lose its text. Wrong arguments
// do not pass through here, since they end with status 2 and the usage line.
int Fail(const std::exception& error) {
  quorvel::cli::Report(quorvel::MessageOf(error));
  return 1;
}

}  // namespace

// Works in a fixed order: the user's separators, the options read with them, help, the notation
// for output and messages, then one command, whose return value becomes the exit status. The
// notation depends on the chosen format, so it can be set only once the options are known, and it
// has to be set before a command starts to write.
int main(int argc, char** argv) {
  // Read before the arguments, because ParseOptions needs the separators to read numbers. This
  // copy stays in the user's notation for the whole run, even where the current separators are set
  // to others below.
  const quorvel::NumberSeparators separators = quorvel::ReadUserSeparators();
  // Declared outside the try because the code after it reads the options. If ParseOptions throws,
  // the assignment does not take place and the function returns before these defaults are used.
  Options options;
  try {
    options = quorvel::cli::ParseOptions(argc, argv, separators);
  } catch (const quorvel::cli::UsageError& error) {
    // A UsageError may carry an empty text. Then the usage line stands alone, without a bare
    // "quorvel-calc: " above it.
    if (*error.what() != '\0') {
      // The text is an argument to %s and not the format itself: a percent sign in it, perhaps
      // from what the user typed, would otherwise be read as a conversion.
      std::fprintf(stderr, "quorvel-calc: %s\n", error.what());
    }
    std::fputs(kUsageLine, stderr);
    // Differs from the 1 of Fail, so that a script can tell a command line it must correct from a
    // calculation or a file that failed.
    return 2;
  }
  // Help is settled before the command is looked at, so once the options have been read without an
  // error, --help prints the text and runs nothing else.
  if (options.help) {
    try {
      quorvel::cli::WriteStandardOutput(kUsage);
      // Flushed inside the try, so that an exception raised only when buffered text is really
      // written, as on a full disk, still ends in status 1 instead of coming after success was
      // returned.
      quorvel::cli::FlushStandardOutput();
    } catch (const std::exception& error) {
      return Fail(error);
    }
    return 0;
  }
  // Rows in the window's format use the locale's decimal separator, CSV and JSON ".".
  quorvel::SetCurrentSeparators(options.format == Format::kTab ? separators
                                                               : quorvel::NumberSeparators{});
  // Messages name numbers in the notation they were read in, whatever the format.
  quorvel::SetMessageSeparator(separators.decimal);
  // An error that ends the command is reported here, once, with exit status 1.
  try {
    using Command = Options::Command;
    // The cases return from inside the try, so an exception from a runner reaches the catch below,
    // and the status a runner returns is passed on unchanged. There is no default: a command added
    // to the enumeration without a case here would fall out of the switch and run as the plain
    // rows, but compilers can warn of the missing case just because no default hides it.
    switch (options.command) {
      case Command::kPeaks:
        return quorvel::cli::RunPeaks(options);
      case Command::kTransitions:
        return quorvel::cli::RunTransitions(options);
      case Command::kCandidates:
        return quorvel::cli::RunCandidates(options);
      case Command::kPartners:
        return quorvel::cli::RunPartners(options);
      case Command::kScheme:
        return quorvel::cli::RunScheme(options);
      case Command::kCompare:
        return quorvel::cli::RunCompare(options);
      case Command::kSearch:
        return quorvel::cli::RunSearch(options);
      // Like the two runners after the switch, this one also takes the user's separators. The
      // current ones may be those for CSV or JSON by now, while numbers in the input are still in
      // the user's notation.
      case Command::kSpectrumRows:
        return quorvel::cli::RunSpectrumRows(options, separators);
      // Leaves the switch instead of returning, because this command has two runners and the
      // choice between them hangs on the batch option.
      case Command::kRows:
        break;
    }
    // A batch line that fails must be dealt with inside RunBatch: an exception that gets as far as
    // this function ends the whole command, and the lines after it would not be calculated. A
    // single calculation has nothing to go on with, so its error may come straight here.
    return options.batch ? quorvel::cli::RunBatch(options, separators)
                         : quorvel::cli::RunSingle(options, separators);
  } catch (const std::exception& error) {
    // A runner that throws should not print the same message itself, or the user would see it
    // twice.
    return Fail(error);
  }
}
