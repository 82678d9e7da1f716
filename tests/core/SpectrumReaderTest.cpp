#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "CaseName.h"
#include "chemistry/Formula.h"
#include "io/LineReader.h"
#include "io/Text.h"
#include "spectrum/Jcamp.h"
#include "spectrum/Msp.h"
#include "spectrum/Peaks.h"
#include "spectrum/SpectrumReader.h"

namespace quorvel::spectrum {
namespace {

std::string Number(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The summary of the padding records that put a line beyond the lines a reader looks
// at to tell the format.
std::string Padding(int records) {
  std::string summary;
  for (int i = 1; i <= records; ++i) {
    summary += std::to_string(i) + " padding " + std::to_string(i) +
               " | - | - | 1 points 41:100 .. 41:100\n";
  }
  return summary;
}

// What a file gives, a line per spectrum and per message:
//   "1 title | formula | M+ | 3 points 41:120 .. 58:310"
// with ", continuous, N peaks" for profile data, "-" for what the file does not give.
std::string Summary(const std::string& name) {
  const std::string path = std::string(QUORVEL_SOURCE_DIR) + "/tests/data/spectra/" + name;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return "cannot open " + path;
  }
  SpectrumReader reader(file, name);
  std::string summary;
  Spectrum spectrum;
  while (reader.Next(spectrum)) {
    summary += reader.TakeMessages();
    summary += std::to_string(spectrum.index) + " " + spectrum.title + " | " +
               spectrum.formula.value_or("-") + " | " +
               (spectrum.mion ? std::to_string(*spectrum.mion) : "-") + " | " +
               std::to_string(spectrum.points.size()) + " points";
    if (!spectrum.points.empty()) {
      summary += " " + Number(spectrum.points.front().mz) + ":" +
                 Number(spectrum.points.front().intensity) + " .. " +
                 Number(spectrum.points.back().mz) + ":" + Number(spectrum.points.back().intensity);
    }
    if (spectrum.continuous) {
      summary += ", continuous, " + std::to_string(spectrum.peaks.size()) + " peaks";
    }
    summary += "\n";
  }
  summary += reader.TakeMessages();
  std::fclose(file);
  return summary;
}

struct FileCase {
  const char* file;
  std::string summary;
};

class SpectrumFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(SpectrumFileTest, GivesItsSpectraAndMessages) {
  EXPECT_EQ(Summary(GetParam().file), GetParam().summary);
}

const FileCase kFiles[] = {
    // JCAMP-DX
    {"peak-table-pairs-a-line.jdx",
     "1 Cholesterol, made for testing | C27H46O | 386 | 10 points 43:999 .. 386:420\n"},
    {"peak-table-one-pair-a-line.jdx",
     "1 one pair a line, blank between | - | - | 3 points 41:120 .. 58:310\n"},
    {"peak-table-semicolons.jdx",
     "1 semicolons between pairs | - | - | 4 points 41:120 .. 59:12\n"},
    {"labels-normalised.jdx",
     "1 labels in every spelling | C3H8O | 60 | 3 points 31:1000 .. 60:80\n"},
    {"peak-table-xyw.jdx", "1 widths | - | - | 3 points 41:120 .. 58:310\n"},
    {"factors.jdx", "1 scaled | - | - | 2 points 41:120 .. 43:999\n"},
    {"xypoints.jdx", "1 points | - | - | 4 points 41:10 .. 42:0, continuous, 1 peaks\n"},
    {"xydata-xy-pairs.jdx",
     "1 pairs under XYDATA | - | - | 2 points 41:120 .. 43:999, continuous, 0 peaks\n"},
    {"xydata-pac.jdx", "1 PAC ordinates | - | - | 7 points 40:0 .. 40.6:0, continuous, 1 peaks\n"},
    {"linked-blocks.jdx",
     "1 first child | - | - | 2 points 41:120 .. 43:999\n"
     "2 second child | - | - | 1 points 58:310 .. 58:310\n"},
    {"ntuples-pages.jdx",
     "1 a GC-MS run, T= 272 | - | - | 2 points 41:120 .. 43:1000\n"
     "2 a GC-MS run, T= 275 | - | - | 1 points 58:310 .. 58:310\n"},
    {"concatenated-blocks.jdx",
     "1 first of two | - | - | 1 points 41:120 .. 41:120\n"
     "2 scans in one block, scan 1 | - | - | 1 points 43:999 .. 43:999, continuous, 0 peaks\n"
     "3 scans in one block, scan 2 | - | - | 2 points 58:310 .. 59:20, continuous, 0 peaks\n"},
    {"pairs-after-npoints.jdx", "1 pairs after NPOINTS | - | - | 2 points 41:120 .. 43:999\n"},
    {"cr-line-ends.jdx", "1 CR line ends | - | - | 2 points 41:120 .. 43:999\n"},
    {"profile-affn.jdx",
     "1 Synthetic profile, AFFN | C7H8 | 92 | 1401 points 30:0 .. 100:0, continuous, 6 peaks\n"},
    {"profile-sqz-dif-dup.jdx",
     "1 Synthetic profile, SQZ DIF DUP | C7H8 | 92 | 1401 points 30:0 .. 100:0, continuous, "
     "6 peaks\n"},
    {"refused-blocks.jdx",
     "refused-blocks.jdx:4: the x axis is in SECONDS, not m/z\n"
     "refused-blocks.jdx:12: the character '?' is not one of an (X++(Y..Y)) table\n"
     "refused-blocks.jdx:20: the Y check fails: the line starts at 4, the line before ended "
     "at 2\n"
     "refused-blocks.jdx:25: the data type is INFRARED SPECTRUM, not a mass spectrum\n"
     "refused-blocks.jdx:33: ##NPOINTS= says 4, the table holds 3 points\n"
     "refused-blocks.jdx:38: the table ends in the middle of a point\n"
     "7 good after all | - | - | 1 points 41:120 .. 41:120\n"},
    {"sqz-five-after-abscissa.jdx",
     "1 five after the abscissa, no NPOINTS | - | - | 4 points 1:11 .. 4:44, continuous, 1 peaks\n"
     "2 five after the abscissa, with NPOINTS | - | - | 6 points 356.25:577 .. 357.5:112, "
     "continuous, 0 peaks\n"
     "3 an AFFN ordinate then SQZ E | - | - | 3 points 1:11 .. 3:55, continuous, 0 peaks\n"},
    {"byte-order-mark.jdx", "1 bom title | - | - | 2 points 41:100 .. 43:999\n"},
    {"out-of-range.jdx",
     "out-of-range.jdx:6: an ordinate is beyond the range of numbers\n"
     "out-of-range.jdx:13: an ordinate is beyond the range of numbers\n"
     "out-of-range.jdx:19: the point 41, 1e+300 times the factors is beyond the range of "
     "numbers\n"
     "out-of-range.jdx:27: the ordinate 1e+300 times ##YFACTOR= 1e+300 is beyond the range of "
     "numbers\n"
     "5 good | - | - | 1 points 41:100 .. 41:100\n"},
    {"header-numbers.jdx",
     "header-numbers.jdx:3: warning: ##YFACTOR= '0,5' is read as 0.5, with a decimal comma\n"
     "1 a decimal comma | - | - | 2 points 41:50 .. 43:499.5\n"
     "header-numbers.jdx:9: ##YFACTOR= needs a number, not 'half'\n"
     "header-numbers.jdx:15: ##FIRSTX= needs a number, not 'forty'\n"
     "4 an unreadable FIRSTX of a peak table | - | - | 1 points 58:310 .. 58:310\n"},
    {"empty-tables.jdx",
     "empty-tables.jdx:3: the table holds no points\n"
     "empty-tables.jdx:10: the table holds no points\n"
     "3 good | - | - | 1 points 41:100 .. 41:100\n"},
    {"dup-and-negative.jdx",
     "dup-and-negative.jdx:6: the spectrum has more than 16777216 points\n"
     "dup-and-negative.jdx:11: the m/z -5 is below 0\n"
     "dup-and-negative.jdx:17: the m/z range -1 to 2 of ##FIRSTX= and ##LASTX= goes below 0\n"
     "4 good | - | - | 1 points 41:100 .. 41:100\n"},
    // Told by the first labelled line, after comments and blank lines.
    {"comment-before-title.jdx",
     "1 a run after comments, T= 61 | - | - | 2 points 41:120 .. 43:1000\n"
     "2 a run after comments, T= 64 | - | - | 1 points 58:310 .. 58:310\n"},
    // The spellings of m/z with CR line ends; units plainly not mass refused, others read
    // with a warning; a data type of another technique refused.
    {"x-units-cr.jdx",
     "1 m/z spelt as mass units | - | - | 2 points 41:120 .. 43:999\n"
     "2 m/z spelt amu | - | - | 2 points 41:120 .. 43:999\n"
     "3 m/z spelt Da | - | - | 2 points 41:120 .. 43:999\n"
     "4 m/z spelt massunits | - | - | 2 points 41:120 .. 43:999\n"
     "x-units-cr.jdx:33: warning: the x axis is in ARBITRARY, read as m/z\n"
     "5 an axis of no known unit | - | - | 2 points 41:120 .. 43:999\n"
     "x-units-cr.jdx:40: the x axis is in SECONDS, not m/z\n"
     "x-units-cr.jdx:47: the x axis is in HZ, not m/z\n"
     "x-units-cr.jdx:54: the x axis is in 1/CM, not m/z\n"
     "x-units-cr.jdx:61: the data type is GAS CHROMATOGRAPH, not a mass spectrum\n"},
    {"link-without-spectrum.jdx",
     "link-without-spectrum.jdx:1: no block holds a data table (##PEAK TABLE=, ##XYDATA=, "
     "##XYPOINTS= or ##DATA TABLE=) to read; the blocks are of the data types LINK, NMR PEAK "
     "ASSIGNMENTS\n"},
    // The X check: a line left out, in SQZ form and in DIF form where the Y check passes.
    {"asdf-line-missing.jdx",
     "asdf-line-missing.jdx:9: the X check fails: the line starts at x 40.8, where the points "
     "before it reach x 40.6286 (a line left out?)\n"
     "asdf-line-missing.jdx:19: the X check fails: the line starts at x 40.9, where the points "
     "before it reach x 40.5 (a line left out?)\n"
     "3 a table whose abscissae fit | - | - | 8 points 40:0 .. 40.7:0, continuous, 1 peaks\n"},
    {"control-bytes.jdx",
     "control-bytes.jdx:3: the data type is IR\\x1B[31m SPECTRUM, not a mass spectrum\n"
     "control-bytes.jdx:9: the x axis is in SECONDS\\x07\\x07, not m/z\n"
     "3 good | - | - | 1 points 41:100 .. 41:100\n"},
    // MSP and MassBank
    {"compound-name.msp",
     "1 only a compound name | C7H8 | 92 | 2 points 91:999 .. 92:700\n"
     "2 a compound name before the accession | - | - | 1 points 65:120 .. 65:120\n"
     "3 a NAME in capitals | - | - | 1 points 39:100 .. 39:100\n"},
    {"num-peaks-zero-then-fields.msp",
     "num-peaks-zero-then-fields.msp:1: the spectrum has no peaks\n"
     "2 b | C2H6O | 46 | 1 points 46:100 .. 46:100\n"},
    {"massbank-ion-formula.txt",
     "1 a quaternary ammonium ion | [C30H63N2O]+ | 467 | 3 points 86.0964:1200 .. "
     "467.4935:9990\n"},
    {"massbank-close-centroids.txt",
     "1 close centroids | C8H17N | 127 | 13 points 70.0651:1200 .. 128.38:150\n"},
    {"nist-crlf-no-last-end.msp",
     "1 First compound | C2H6O | 46 | 3 points 31:999 .. 46:220\n"
     "2 Second compound | - | - | 2 points 43:999 .. 58:120\n"},
    {"several-pairs-a-line.msp",
     "1 several pairs a line | C4H8O | 72 | 5 points 29:220 .. 72:310\n"},
    {"brackets.msp", "1 bracketed pairs | - | - | 4 points 41:100 .. 58:310\n"},
    {"golm-mz-int.msp", "1 golm style 986,12 | - | - | 6 points 70:10 .. 175:25\n"},
    {"quoted-annotations.msp", "1 annotated | C6H6 | 78 | 3 points 51:120 .. 78:999\n"},
    {"name-in-middle.msp",
     "1 name in the middle | C7H8 | 92 | 3 points 65:120 .. 92:700\n"
     "2 second record | - | - | 1 points 39:100 .. 39:100\n"},
    {"num-peaks-wrong-and-missing.msp",
     "num-peaks-wrong-and-missing.msp:1: warning: Num Peaks says 4, 2 peaks were read\n"
     "1 count too high | - | - | 2 points 41:100 .. 43:999\n"
     "2 no count at all | - | - | 2 points 58:310 .. 59:20\n"},
    {"bad-lines.msp",
     "bad-lines.msp:3: '41 100 43' is not a list of pairs: a m/z lacks its intensity\n"
     "bad-lines.msp:8: 'forty-three 999' is neither a peak line nor a field\n"
     "bad-lines.msp:10: the spectrum has no peaks\n"
     "4 good | - | - | 1 points 58:310 .. 58:310\n"},
    {"byte-order-mark.msp",
     "1 first after a byte-order mark | - | - | 2 points 41:100 .. 43:999\n"
     "2 second | - | - | 1 points 58:310 .. 58:310\n"},
    {"num-peaks-zero-then-name.msp",
     "num-peaks-zero-then-name.msp:1: the spectrum has no peaks\n"
     "2 b | - | - | 1 points 41:100 .. 41:100\n"},
    {"bad-peak-lines.msp",
     "bad-peak-lines.msp:3: '55 abc' is neither a peak line nor a field\n"
     "bad-peak-lines.msp:7: '41 nan' is neither a peak line nor a field\n"
     "bad-peak-lines.msp:12: '43 1e400' is neither a peak line nor a field\n"
     "4 good | - | - | 1 points 58:310 .. 58:310\n"},
    {"nul-after-line-64.msp",
     Padding(22) + "nul-after-line-64.msp:69: '43 1\\x000' is neither a peak line nor a field\n"},
    {"latin1-title.msp", "1 Café in Latin-1 | - | - | 1 points 58:310 .. 58:310\n"},
    {"massbank-record.txt", "1 Toluene | C7H8 | 92 | 4 points 39:1200 .. 91:19980\n"},
    // Plain peak lists
    {"tab-with-header.txt", "1  | - | - | 3 points 41:120 .. 58:310\n"},
    {"semicolon-decimal-comma.csv", "1  | - | - | 2 points 41.5:120 .. 43:999.5\n"},
    {"comma.csv", "1  | - | - | 2 points 41.5:120 .. 43:999\n"},
    {"blanks.txt", "1  | - | - | 2 points 41:120 .. 43:999\n"},
    {"thousands-separator.csv",
     "thousands-separator.csv:3: '43;1,234' may hold a thousands separator; write numbers "
     "without one\n"},
    {"negative-mz.txt", "negative-mz.txt:2: the m/z -5 is below 0\n"},
    {"bad-column.txt",
     "bad-column.txt:3: expected two columns of numbers (m/z and intensity), not '43 nine'\n"},
    // Not spectra
    {"prose.txt",
     "prose.txt:1: not a spectrum file: expected JCAMP-DX (##TITLE=), MSP (Name:, Num Peaks:), "
     "a MassBank record or two columns of numbers\n"},
    {"binary.bin", "binary.bin:1: not a spectrum file: it holds binary data\n"},
};
INSTANTIATE_TEST_SUITE_P(Files, SpectrumFileTest, ::testing::ValuesIn(kFiles),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           for (char& c : name) {
                             c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                           }
                           return name;
                         });

// The compressed forms give the same ordinates as the plain one.
TEST(Jcamp, CompressedProfileReadsAsItsPlainTable) {
  const auto points = [](const char* name) {
    const std::string path = std::string(QUORVEL_SOURCE_DIR) + "/tests/data/spectra/" + name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    SpectrumReader reader(file, name);
    Spectrum spectrum;
    EXPECT_TRUE(reader.Next(spectrum));
    std::fclose(file);
    return spectrum.points;
  };
  const auto plain = points("profile-affn.jdx");
  const auto compressed = points("profile-sqz-dif-dup.jdx");
  ASSERT_EQ(plain.size(), compressed.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i].mz, compressed[i].mz) << i;
    EXPECT_EQ(plain[i].intensity, compressed[i].intensity) << i;
  }
}

struct AsdfCase {
  const char* name;
  const char* text;
  std::vector<double> ys;
  bool endsInDif;
};

class AsdfTest : public ::testing::TestWithParam<AsdfCase> {};

TEST_P(AsdfTest, DecodesTheForms) {
  std::vector<double> ys;
  AsdfState state;
  char bad = 0;
  ASSERT_EQ(DecodeAsdf(GetParam().text, state, ys, bad), AsdfFault::kNone) << bad;
  EXPECT_EQ(ys, GetParam().ys);
  EXPECT_EQ(state.endsInDif, GetParam().endsInDif);
}

const AsdfCase kAsdfCases[] = {
    {"AFFN", "1000 1010,1020", {1000, 1010, 1020}, false},
    {"PAC", "5+3-4", {5, 3, -4}, false},
    {"SQZ", "@A1b2i", {0, 11, -22, -9}, false},
    {"DIF", "A0J%j", {10, 11, 11, 10}, true},
    {"DUP of a value", "AV", {1, 1, 1, 1}, false},
    {"DUP of a difference", "@JU", {0, 1, 2, 3}, true},
    {"DUP of nine", "@Js", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
    {"DUP of twenty", "@%T0", std::vector<double>(21, 0), true},
    // A letter glued to a number is a compressed form, never an exponent, unless the
    // exponent carries its sign.
    {"SQZ E after a number", "12E5", {12, 55}, false},
    {"SQZ e after a number", "12e5", {12, -55}, false},
    {"SQZ E77 then DIF", "E77J6", {577, 593}, true},
    {"AFFN with a signed exponent", "1.5E+03 3.01749e+006", {1500, 3017490}, false},
    {"AFFN E then PAC", "7E-2", {7e-2}, false},
};
INSTANTIATE_TEST_SUITE_P(Jcamp, AsdfTest, ::testing::ValuesIn(kAsdfCases), testing::CaseName());

TEST(Jcamp, LabelsAreComparedNormalised) {
  EXPECT_EQ(NormalLabel("Data Type"), "DATATYPE");
  EXPECT_EQ(NormalLabel(" x-units "), "XUNITS");
  EXPECT_EQ(NormalLabel("PEAk_TABLE"), "PEAKTABLE");
  EXPECT_EQ(NormalLabel(".IONIZATION MODE"), ".IONIZATIONMODE");
  EXPECT_EQ(NormalLabel("$VENDOR/FIELD"), "$VENDORFIELD");
}

TEST(Formula, NominalMassFromTheFormula) {
  EXPECT_EQ(NominalMass("C27H46O"), 386);
  EXPECT_EQ(NominalMass("C 3 H 8 O 1"), 60);
  EXPECT_EQ(NominalMass("(CH3)4Si"), 88);
  EXPECT_EQ(NominalMass("C6H5Br"), 156);
  EXPECT_EQ(NominalMass("C6H5Xx"), std::nullopt);
  // An ion's formula, as MassBank writes one, gives the ion's mass; a sum does not.
  EXPECT_EQ(NominalMass("C6H6+"), 78);
  EXPECT_EQ(NominalMass("[C30H63N2O]+"), 467);
  EXPECT_EQ(NominalMass("[C6H6]2+"), 78);
  EXPECT_EQ(NominalMass("[C7H7]+*"), 91);
  EXPECT_EQ(NominalMass("C6H6 +"), std::nullopt);
  EXPECT_EQ(NominalMass("[C6H6"), std::nullopt);
  EXPECT_EQ(NominalMass(""), std::nullopt);
  EXPECT_EQ(NormalFormula("C 3 H 8 O 1"), "C3H8O");
}

// Formulas of symbols and counts alone are summed as they are read: the mass is the one
// their atoms give, at the limits of a count and of the quick way's length too.
TEST(Formula, PlainFormulasSummedAsTheirAtomsGive) {
  const auto ofAtoms = [](std::string_view formula) -> std::optional<std::int64_t> {
    const auto atoms = CompositionOf(formula);
    return atoms ? std::optional(NominalMassOf(*atoms)) : std::nullopt;
  };
  std::string longest;  // 63 bytes, the quick way's
  for (int i = 0; i < 9; ++i) {
    longest += "C999999";
  }
  for (const std::string& formula :
       {std::string("C8H10N4O2"), std::string("D2O"), std::string("C0H2"), std::string("Cl"),
        std::string("HCl"), std::string("C1000000"), std::string("C1000001"), std::string("CH3Xx"),
        std::string("CH3X"), std::string("C6H6 "), std::string("C6 H6"), longest, longest + "H",
        longest + "Xx"}) {
    EXPECT_EQ(NominalMass(formula), ofAtoms(formula)) << formula;
  }
  EXPECT_EQ(NominalMass(longest), 9 * 999999 * 12);
}

// Where the file does not say, only hundreds of evenly spaced points rising and falling
// around apexes are a profile: not centroids however close, nor an uneven list.
TEST(Peaks, ProfileOnlyWhereThePointsLookLikeOne) {
  std::vector<Point> scan;
  for (int i = 0; i < 1400; ++i) {
    const double mz = 30 + 0.05 * i;
    const double offset = std::fmod(mz, 1.0) - 0.5;  // a peak at each n + 0.5
    scan.push_back(Point{mz, 1000 * std::exp(-offset * offset / 0.005)});
  }
  EXPECT_TRUE(LooksLikeProfile(scan));
  std::vector<Point> sticks;
  sticks.reserve(400);
  for (int i = 0; i < 400; ++i) {
    sticks.push_back(Point{50 + 0.05 * i, static_cast<double>((i * 7919) % 101)});
  }
  EXPECT_FALSE(LooksLikeProfile(sticks));
  std::vector<Point> uneven = scan;
  for (std::size_t i = 0; i < uneven.size(); ++i) {
    uneven[i].mz = 30 + 0.0001 * static_cast<double>(i * i);
  }
  EXPECT_FALSE(LooksLikeProfile(uneven));
  scan.resize(150);
  EXPECT_FALSE(LooksLikeProfile(scan));
  // A list the file declares as peaks stays one.
  Spectrum spectrum;
  spectrum.points.assign(scan.begin(), scan.end());
  Finish(spectrum, DataKind::kPeaks);
  EXPECT_FALSE(spectrum.continuous);
}

// A whole mass counts its points within 0.4: not a doubly charged ion at n + 0.5, not a
// zero placeholder; a centroid's mass defect still counts.
TEST(Peaks, WholeMassesSkipHalfMassesAndZeros) {
  Spectrum spectrum;
  spectrum.points = {{45.5, 300}, {65, 2400}, {105.1, 500}, {91, 19980}, {10, 0}, {91.2, 100}};
  Finish(spectrum, DataKind::kUnsaid);
  const WholeMasses masses(spectrum);
  EXPECT_EQ(masses.Percent(91), 100.0);
  EXPECT_NEAR(*masses.Percent(65), 12.012, 0.001);
  EXPECT_NEAR(*masses.Percent(105), 2.5025, 0.0001);
  EXPECT_FALSE(masses.Percent(45).has_value());
  EXPECT_FALSE(masses.Percent(46).has_value());
  EXPECT_FALSE(masses.Percent(10).has_value());
}

// Finish sorts the points by m/z and keeps one point an m/z, the most intense, whether
// the repeats come before or after a step down; close points make profile data.
// In a magnetic scan at a resolving power of 700 ordinary peaks widen with m/z: a broad
// peak is judged against an ordinary one at its own m/z, not against the median width.
TEST(Peaks, BroadPeaksJudgedAtTheirOwnMass) {
  Spectrum spectrum;
  spectrum.continuous = true;
  spectrum.peaks = {{39, 2000, 39.0 / 700},  {46.43, 150, 0.24},    {65, 4000, 65.0 / 700},
                    {91, 10000, 91.0 / 700}, {92, 800, 92.0 / 700}, {400, 900, 400.0 / 700},
                    {45.5, 120, 0.24}};
  ASSERT_TRUE(ResolvingPower(spectrum).has_value());
  EXPECT_NEAR(*ResolvingPower(spectrum), 700, 1e-9);
  const auto candidates = MetastableCandidates(spectrum);
  ASSERT_EQ(candidates.size(), 1U);  // not 400, and not the doubly charged 45.5
  EXPECT_EQ(candidates[0].apex, 46.43);
  // A list of peaks has no resolving power.
  spectrum.continuous = false;
  EXPECT_FALSE(ResolvingPower(spectrum).has_value());
}

TEST(Peaks, FinishSortsAndMergesRepeatedMasses) {
  struct Case {
    std::vector<Point> points;
    std::string finished;
    bool continuous;
  };
  const Case cases[] = {
      {{}, "", false},
      {{{41, 5}}, "41/5", false},
      {{{41, 5}, {41, 9}, {41, 2}, {43, 1}}, "41/9 43/1", false},
      {{{43, 1}, {41, 5}, {43, 7}, {41, 2}}, "41/5 43/7", false},
      {{{41, 5}, {41, 9}, {39, 1}, {41, 3}}, "39/1 41/9", false},
      // From the highest m/z down, repeats among them.
      {{{58, 3}, {43, 1}, {43, 8}, {41, 2}}, "41/2 43/8 58/3", false},
      // Close points of a file that does not say what they are: too few for a profile.
      {{{50, 1}, {50.1, 2}, {50.2, 3}, {50.3, 4}, {50.4, 3}, {50.5, 2}, {50.6, 1}, {50.7, 0}},
       "50/1 50.1/2 50.2/3 50.3/4 50.4/3 50.5/2 50.6/1 50.7/0",
       false},
      {{{50, 1}, {51, 2}, {52, 3}, {53, 4}, {54, 3}, {55, 2}, {56, 1}, {57, 0}},
       "50/1 51/2 52/3 53/4 54/3 55/2 56/1 57/0",
       false},
  };
  for (const Case& c : cases) {
    Spectrum spectrum;
    spectrum.points = c.points;
    Finish(spectrum, DataKind::kUnsaid);
    std::string finished;
    for (const Point& point : spectrum.points) {
      if (!finished.empty()) {
        finished += ' ';
      }
      finished += Number(point.mz) + "/" + Number(point.intensity);
    }
    EXPECT_EQ(finished, c.finished);
    EXPECT_EQ(spectrum.continuous, c.continuous) << c.finished;
  }
}

// The number readers' quick ways (eight bytes at once, whole numbers of up to 15 digits)
// give what the slow one gives, and leave the same text.
TEST(Text, NumbersReadTheSameEveryWay) {
  struct Case {
    const char* text;
    double value;  // NaN: no number
    std::size_t length;
  };
  const double none = std::nan("");
  const Case cases[] = {
      {"7", 7, 1},
      {"41 999   ", 41, 2},
      {"1234567,8", 1234567, 7},
      {"12345678 9", 12345678, 8},
      {"123456789012345678 ", 123456789012345678.0, 18},
      {"0000041\t", 41, 7},
      {"41.25    ", 41.25, 5},
      {"41e2     ", 4100, 4},
      {"41E-1    ", 4.1, 5},
      {"-41      ", -41, 3},
      {"+41      ", 41, 3},
      {".5       ", 0.5, 2},
      {"x41      ", none, 0},
      {"41x      ", 41, 2},
      {"\xff\xff"
       "41   ",
       none, 0},
      {"4\xfa"
       "1     ",
       4, 1},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    const char* p = text.data();
    double value = 0;
    const bool read = TakeNumberAt(p, text.data() + text.size(), value);
    EXPECT_EQ(read, !std::isnan(c.value)) << c.text;
    if (read) {
      EXPECT_EQ(value, c.value) << c.text;
      EXPECT_EQ(static_cast<std::size_t>(p - text.data()), c.length) << c.text;
    }
  }
}

// Lines of an MSP record.
TEST(Msp, PeakLinesAreNumbersAndSeparatorsOnly) {
  std::vector<double> numbers;
  EXPECT_TRUE(PeakLineNumbers("55 120; 56 44;", numbers));
  EXPECT_EQ(numbers, (std::vector<double>{55, 120, 56, 44}));
  EXPECT_TRUE(PeakLineNumbers("41:999 42:10", numbers));
  EXPECT_EQ(numbers, (std::vector<double>{41, 999, 42, 10}));
  EXPECT_TRUE(PeakLineNumbers("41 999 \"C3H5+, p\"", numbers));
  EXPECT_EQ(numbers, (std::vector<double>{41, 999}));
  EXPECT_FALSE(PeakLineNumbers("Name: x", numbers));
  EXPECT_FALSE(PeakLineNumbers("41 9e", numbers));
  // The pieces of a long line, cut inside an annotation.
  bool quoteOpen = false;
  EXPECT_TRUE(PeakLineNumbers("41 999 \"C3H5+, ", numbers, &quoteOpen));
  EXPECT_EQ(numbers, (std::vector<double>{41, 999}));
  EXPECT_TRUE(quoteOpen);
  EXPECT_TRUE(PeakLineNumbers("p\" 43 12", numbers, &quoteOpen));
  EXPECT_EQ(numbers, (std::vector<double>{43, 12}));
  EXPECT_FALSE(quoteOpen);
}

// Everything a reader gives for `text`, spectra with their points' exact values and the
// messages in their places.
std::string Listing(const std::string& text) {
  std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  SpectrumReader reader(file, "mem");
  std::string listing;
  Spectrum spectrum;
  while (reader.Next(spectrum)) {
    listing += reader.TakeMessages();
    listing += std::to_string(spectrum.index) + "@" + std::to_string(spectrum.line) + " " +
               spectrum.title + ":";
    for (const Point& point : spectrum.points) {
      listing += " " + Number(point.mz) + "/" + Number(point.intensity);
    }
    listing += "\n";
  }
  std::fclose(file);
  return listing + reader.TakeMessages();
}

// A file made twice, as it is and with its table lines indented by a blank: the two
// must read the same, wherever the lines fall in the reader's buffer and however they
// end (JCAMP-DX tables take plain lines by a quicker way than indented ones).
class TwoWays {
 public:
  // A number below `n`, the same each run.
  std::uint32_t Below(std::uint32_t n) {
    seed_ = seed_ * 1664525 + 1013904223;
    return (seed_ >> 8) % n;
  }
  // Mostly `end`, sometimes another line end.
  const char* End(const char* end) {
    const char* const kEnds[] = {"\n", "\r\n", "\r"};
    return Below(50) == 0 ? kEnds[Below(3)] : end;
  }
  const char* RecordEnd() { return Below(8) == 0 ? (Below(2) == 0 ? "\r\n" : "\r") : "\n"; }
  void Add(const std::string& line, bool table, const char* end) {
    plain += line + end;
    indented += (table ? " " : "") + line + end;
  }
  // Reads both: the same, with most records read and some refused.
  void ExpectTheSame(int records) const {
    const std::string expected = Listing(indented);
    EXPECT_EQ(Listing(plain), expected);
    EXPECT_GT(std::count(expected.begin(), expected.end(), '@'), records * 3 / 4);
    EXPECT_NE(expected.find("mem:"), std::string::npos);
  }

  std::string plain;
  std::string indented;

 private:
  std::uint32_t seed_ = 12345;
};

constexpr std::size_t kTwoWaysSize = std::size_t{3} << 20;

// Every kind of peak line, now and then among whole-number pairs.
const char* const kPeakLines[] = {
    "41 999",
    "41\t999",
    "41   999  ",
    "41,999",
    "41;999;",
    "41:999",
    "41 999; 42 10; 43 7",
    "(41,999) (42,5)",
    "41.5 100.25",
    "1e2 5",
    "12345678 9",
    "123456789012345678 1",
    "0 0",
    "007 0100",
    "41 999 7",
    "41 999 \"C3H5+, p\"",
    "41 9e",
    "-41 5",
    "+41 5",
    "41 .5",
    "41 999 x",
    "41 ",
    "9999999 9999999",
    "41-5",
    "41 5-3",
    "41 5x",
    "1.",
    "41 999 \"unclosed",
    "41 999 \"a\" 42 7 \"b\"",
    "41 999 \"\"",
    "(19,279) (27,738)",
    "19\t279\t27\t738\t29\t310",
    "19:279 27:738;",
    "19 279 27",
    "19 -279",
    "19 2e3 27 1.5",
    "{19,279}:",
};

TEST(Msp, PlainAndIndentedPeakLinesReadTheSame) {
  TwoWays file;
  int records = 0;
  for (; file.plain.size() < kTwoWaysSize; ++records) {
    const char* end = file.RecordEnd();
    file.Add("Name: compound " + std::to_string(records), false, end);
    file.Add("Num Peaks: " + std::to_string(file.Below(200)), false, end);
    const std::uint32_t lines = file.Below(120);
    for (std::uint32_t i = 0; i < lines; ++i) {
      const std::string line = file.Below(100) == 0 ? kPeakLines[file.Below(std::size(kPeakLines))]
                                                    : std::to_string(file.Below(1000)) + " " +
                                                          std::to_string(file.Below(100000));
      file.Add(line, true, file.End(end));
    }
    file.Add(file.Below(5) == 0 ? "//" : "", false, end);
  }
  file.ExpectTheSame(records);
}

// Each kind of peak line, as a record's first and as a later one, gives the points that
// the general reading of a peak line (PeakLineNumbers) finds in it, or the record is
// refused: the quick ways read no line otherwise.
TEST(Msp, PeakLinesReadAsTheGeneralWayReadsThem) {
  // Long lines too, which the quick ways read 32 bytes at a time: numbers of one to
  // eight digits, now and then a decimal, between runs of separators, with annotations.
  std::vector<std::string> lines(std::begin(kPeakLines), std::end(kPeakLines));
  std::uint32_t seed = 2024;
  const auto below = [&seed](std::uint32_t n) {
    seed = seed * 1664525 + 1013904223;
    return (seed >> 8) % n;
  };
  const char* const kSeparators[] = {" ", "\t", ",", ";", ":", "(", ")", " ; ", "  ", ") ("};
  for (int i = 0; i < 400; ++i) {
    std::string line;
    const std::uint32_t numbers = 2 * (1 + below(40)) + (below(20) == 0 ? 1 : 0);
    for (std::uint32_t k = 0; k < numbers; ++k) {
      const std::uint32_t digits = 1 + below(below(10) == 0 ? 8 : 4);
      for (std::uint32_t d = 0; d < digits; ++d) {
        line += static_cast<char>('0' + below(10));
      }
      if (below(60) == 0) {
        line += ".5";
      }
      if (k % 2 == 1 && below(15) == 0) {
        line += " \"C3H5+, p\"";
      }
      line += k + 1 < numbers ? kSeparators[below(std::size(kSeparators))] : "";
    }
    if (below(30) == 0) {
      line.insert(below(static_cast<std::uint32_t>(line.size())), "x");
    }
    lines.push_back(line);
  }
  for (const std::string& line : lines) {
    std::vector<double> numbers;
    bool pairs = PeakLineNumbers(line, numbers) && !numbers.empty() && numbers.size() % 2 == 0;
    for (std::size_t i = 0; pairs && i < numbers.size(); i += 2) {
      pairs = numbers[i] >= 0;  // a negative m/z refuses the record
    }
    // The line again and again, so that the quick ways read it a window of lines at a
    // time too, with LF and with CR LF ends.
    constexpr int kTimes = 160;
    const char* const ends = line.size() % 2 == 0 ? "\n" : "\r\n";
    std::string text = "Name: x\n";
    for (int time = 0; time < kTimes; ++time) {
      text.append(line).append(ends);
    }
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    SpectrumReader reader(file, "mem");
    Spectrum spectrum;
    DataKind kind = DataKind::kUnsaid;
    const bool read = reader.NextUnfinished(spectrum, kind);
    std::fclose(file);
    if (!pairs) {
      EXPECT_FALSE(read && spectrum.points.size() == numbers.size()) << line;
      continue;
    }
    ASSERT_TRUE(read) << line;
    std::vector<double> got;
    for (const Point& point : spectrum.points) {
      got.push_back(point.mz);
      got.push_back(point.intensity);
    }
    std::vector<double> expected;
    for (int time = 0; time < kTimes; ++time) {
      expected.insert(expected.end(), numbers.begin(), numbers.end());
    }
    EXPECT_EQ(got, expected) << line;
  }
}

// Every kind of table line, pairs split over lines among them, in tables of pairs,
// triples and scaled pairs.
TEST(Jcamp, PlainAndIndentedTableLinesReadTheSame) {
  const char* const kTableLines[] = {
      "41,999",    "41 999",   "41,999 42,10 43,7", "41;999;", "41,999,",  "41\t999",
      "41,",       "999 42,5", "41.5,100.25",       "1e2,5",   "41-5",     "41,999$$ note",
      "41,9e",     "41,999 x", "12345678,9",        "-41,5",   "41 , 999", "007,0100",
      "41,999 42", "1.",
  };
  const char* const kForms[] = {"(XY..XY)", "(XYW..XYW)", "(XY..XY)"};
  TwoWays file;
  int records = 0;
  for (; file.plain.size() < kTwoWaysSize; ++records) {
    const char* end = file.RecordEnd();
    const std::uint32_t form = file.Below(3);
    file.Add("##TITLE= compound " + std::to_string(records), false, end);
    file.Add("##JCAMP-DX= 5.01", false, end);
    file.Add("##DATA TYPE= MASS SPECTRUM", false, end);
    file.Add("##XUNITS= M/Z", false, end);
    if (form == 2) {
      file.Add("##XFACTOR= 0.1", false, end);
      file.Add("##YFACTOR= 3", false, end);
    }
    // The count, which a point read twice would belie.
    const std::uint32_t lines = 1 + file.Below(40);
    file.Add("##NPOINTS= " + std::to_string(5 * lines), false, end);
    file.Add(std::string("##PEAK TABLE= ") + kForms[form], false, end);
    for (std::uint32_t i = 0; i < lines; ++i) {
      std::string line;
      if (file.Below(40) == 0) {
        line = kTableLines[file.Below(std::size(kTableLines))];
      } else {
        for (std::uint32_t pair = 0; pair < 5; ++pair) {
          if (pair != 0) {
            line += ' ';
          }
          line += std::to_string(file.Below(1000)) + "," + std::to_string(file.Below(100000));
          if (form == 1) {
            line += "," + std::to_string(file.Below(9));
          }
        }
      }
      file.Add(line, true, file.End(end));
    }
    file.Add("##END=", false, end);
  }
  file.ExpectTheSame(records);
}

// A line of any length is read, in pieces: all of a record's pairs on one line give what
// the same pairs one a line give, wherever the pieces are cut (inside an annotation,
// between the m/z and the intensity of a pair).
TEST(LongLines, PairsOnOneLineReadAsPairsOneALine) {
  struct Case {
    const char* name;
    std::string head;     // the record before its pairs
    std::string between;  // between the numbers of a pair
    std::string after;    // after a pair on the long line
    std::string tail;     // after the pairs
  };
  const Case cases[] = {
      {"MSP, TAB", "Name: long\nNum Peaks: 8000\n", "\t", "\t", "\n\nName: next\n58 310\n"},
      {"MSP, CR LF and annotations", "Name: long\r\nNum Peaks: 8000\r\n", " ", " \"p, q r\" ",
       "\r\n\r\nName: next\r\n58 310\r\n"},
      {"JCAMP-DX peak table", "##TITLE= long\n##PEAK TABLE= (XY..XY)\n", ",", " ",
       "\n##END=\n##TITLE= next\n##PEAK TABLE= (XY..XY)\n58,310\n##END=\n"},
  };
  for (const Case& c : cases) {
    std::string oneLine = c.head;
    std::string lineEach = c.head;
    for (int i = 0; i < 8000; ++i) {
      const std::string pair =
          std::to_string(1000 + i) + ".25" + c.between + std::to_string(i % 997);
      oneLine += pair + c.after;
      lineEach += pair + c.after + (c.tail[0] == '\r' ? "\r\n" : "\n");
    }
    ASSERT_GT(oneLine.size(), std::size_t{70000}) << c.name;
    oneLine += c.tail;
    lineEach += c.tail;
    // The record after the long one starts on another line in each: it is left out.
    const auto first = [](const std::string& listing) {
      return listing.substr(0, listing.find("\n2@"));
    };
    const std::string listing = first(Listing(lineEach));
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '/'), 8000) << c.name;
    EXPECT_TRUE(first(Listing(oneLine)) == listing) << c.name;
  }
}

// A compressed table on one long line, its DIF and DUP items cut from what they repeat.
TEST(LongLines, CompressedTableOnOneLine) {
  std::string text =
      "##TITLE= long\n##DATA TYPE= CONTINUOUS MASS SPECTRUM\n##FIRSTX= 1\n##LASTX= 30000\n"
      "##NPOINTS= 30000\n##XYDATA= (X++(Y..Y))\n1";
  for (int i = 0; i < 10000; ++i) {
    text += " A J T";  // 1, 2, 3
  }
  text += "\n##END=\n";
  std::FILE* file = fmemopen(text.data(), text.size(), "rb");
  SpectrumReader reader(file, "mem");
  Spectrum spectrum;
  ASSERT_TRUE(reader.Next(spectrum));
  EXPECT_EQ(reader.TakeMessages(), "");
  ASSERT_EQ(spectrum.points.size(), 30000U);
  for (std::size_t i = 0; i < spectrum.points.size(); ++i) {
    ASSERT_EQ(spectrum.points[i].intensity, static_cast<double>(i % 3 + 1)) << i;
  }
  std::fclose(file);
}

// A Y check value that opens the second piece of a long line, the line's only blank
// standing after its abscissa: it is a check, not a point, wherever the line is cut.
TEST(LongLines, CheckValueAtAPieceBoundary) {
  // The second line: its abscissa and a blank, then 65,535 bytes that cannot be cut.
  constexpr int kDifs = 65534;
  std::string text = "##TITLE= cut\n##DATA TYPE= CONTINUOUS MASS SPECTRUM\n##FIRSTX= 0\n##LASTX= " +
                     std::to_string(kDifs + 1) + "\n##NPOINTS= " + std::to_string(kDifs + 2) +
                     "\n##XYDATA= (X++(Y..Y))\n0 @J\n000001 A" + std::string(kDifs, '%') +
                     "\n##END=\n";
  std::FILE* file = fmemopen(text.data(), text.size(), "rb");
  SpectrumReader reader(file, "mem");
  Spectrum spectrum;
  ASSERT_TRUE(reader.Next(spectrum));
  EXPECT_EQ(reader.TakeMessages(), "");
  ASSERT_EQ(spectrum.points.size(), static_cast<std::size_t>(kDifs + 2));
  EXPECT_EQ(spectrum.points.back().mz, kDifs + 1);
  EXPECT_EQ(spectrum.points[1].intensity, 1);
  std::fclose(file);
}

// A line that cannot be cut, more than 64 KiB with no blank or separator: in a table it
// refuses the spectrum, in a header it is a warning.
TEST(LongLines, WithoutSeparatorIsReportedByItsNumber) {
  const std::string run(70000, 'A');
  EXPECT_EQ(Listing("##TITLE= t\n##FIRSTX= 1\n##LASTX= 2\n##XYDATA= (X++(Y..Y))\n1" + run +
                    "\n##END=\n##TITLE= u\n##PEAK TABLE= (XY..XY)\n1,2\n##END=\n"),
            "mem:5: the line runs on for more than 65536 bytes without a blank or a separator\n"
            "2@8 u: 1/2\n");
  EXPECT_EQ(Listing("Name: x\nComments:" + run + "\n41 100\n"),
            "mem:2: the line runs on for more than 65536 bytes without a blank or a separator\n");
  // Cut at its blank, the rest of the header line is of no use and no harm.
  EXPECT_EQ(Listing("Name: x\nComments: " + run + "\n41 100\n"), "1@1 x: 41/100\n");
  // In a peak line it refuses the record.
  EXPECT_EQ(Listing("Name: x\n41 100 " + run + "\n\nName: y\n58 310\n"),
            "mem:2: the line runs on for more than 65536 bytes without a blank or a separator\n"
            "2@4 y: 58/310\n");
}

// Each record of a library read again by a reader started at its offset gives the same
// spectrum: the window keeps a library as the places of its records.
TEST(SpectrumReader, OffsetsHoldAcrossTheReadersBuffers) {
  // Records of a few hundred kilobytes in all, CR LF and LF, one with its pairs on one
  // long line: offsets after many refills of the line reader's buffer.
  std::string text;
  for (int i = 0; i < 6000; ++i) {
    const char* end = i % 3 == 0 ? "\r\n" : "\n";
    text += "Name: record " + std::to_string(i) + end + "Num Peaks: 2" + end +
            std::to_string(40 + i % 50) + " " + std::to_string(i + 1) + end + "99 7" + end + end;
    if (i == 2500) {
      text += "Name: long one\nNum Peaks: 20000\n";
      for (int j = 1; j <= 20000; ++j) {
        text += std::to_string(j) + " 5; ";
      }
      text += "\n\n";
    }
  }
  std::FILE* file = fmemopen(text.data(), text.size(), "rb");
  SpectrumReader reader(file, "library");
  Spectrum spectrum;
  std::size_t count = 0;
  while (reader.Next(spectrum)) {
    std::FILE* again = fmemopen(text.data(), text.size(), "rb");
    ASSERT_EQ(std::fseek(again, static_cast<long>(spectrum.offset), SEEK_SET), 0);
    SpectrumReader one(again, "library");
    Spectrum read;
    ASSERT_TRUE(one.Next(read)) << spectrum.title;
    ASSERT_EQ(read.title, spectrum.title);
    ASSERT_EQ(read.points.size(), spectrum.points.size()) << spectrum.title;
    std::fclose(again);
    ++count;
  }
  std::fclose(file);
  EXPECT_EQ(count, 6001U);
}

// Every spectrum `reader` gives, "index title points", and its messages, a line each.
std::string Listed(SpectrumReader& reader) {
  std::string listed;
  Spectrum spectrum;
  while (reader.Next(spectrum)) {
    listed += reader.TakeMessages() + std::to_string(spectrum.index) + " " + spectrum.title + " " +
              std::to_string(spectrum.points.size()) + "\n";
  }
  return listed + reader.TakeMessages();
}

TEST(Msp, RecordStartsWhereAPartMayBegin) {
  const std::string blank = "Name: a\n1 2\n\nMW: 5\nName: b\n3 4\n";
  EXPECT_EQ(LastRecordStart(blank), blank.find("MW"));  // after the empty line
  const std::string crlf = "Name: a\r\n1 2\r\n\r\nName: b\r\n";
  EXPECT_EQ(LastRecordStart(crlf), crlf.find("Name: b"));
  const std::string named = "Name: a\r1 2\rNAME : b\r3 4\r";  // lone CRs, a blank in the key
  EXPECT_EQ(LastRecordStart(named), named.find("NAME"));
  EXPECT_EQ(LastRecordStart("Name: a\n1 2\nNamed: b\n3 4\n"), std::string_view::npos);
  EXPECT_EQ(LastRecordStart("Name: a\n1 2\n"), std::string_view::npos);  // only at the start
}

TEST(Msp, PartsReadAsTheWholeReadsThem) {
  // Records with and without blank lines between them, a refused one, a count that does
  // not match, and a record whose name follows its formula.
  const std::string text =
      "# a library\r\nName: one\r\nNum Peaks: 2\r\n41 100\r\n43 50\r\n\r\n"
      "Name: two\nNum Peaks: 1\n55 abc\n\nName: three\nNum Peaks: 3\n41 1\n42 2\n"
      "Name: four\nFormula: C2H6O\nNum Peaks: 1\n46 999\n\n"
      "Formula: CH4\nName: five\nNum Peaks: 1\n16 999\n";
  std::string_view all = text;
  SpectrumReader whole(all, "lib.msp", SpectrumReader::Part::kFirst, {});
  const std::string expected = Listed(whole);
  ASSERT_NE(expected.find("lib.msp:9: '55 abc'"), std::string::npos) << expected;
  ASSERT_NE(expected.find("5 five 1"), std::string::npos) << expected;
  // Each kind of place a part may start: after an empty line, at a "Name:" line after
  // peaks, and at one after a field of its own record, which the part before then holds.
  for (const char* start :
       {"Name: two", "Name: three", "Name: four", "Formula: CH4", "Name: five"}) {
    const std::size_t cut = text.find(start);
    SpectrumReader first(all.substr(0, cut), "lib.msp", SpectrumReader::Part::kFirst, {});
    const std::string before = Listed(first);
    SpectrumReader later(all.substr(cut), "lib.msp", SpectrumReader::Part::kLater,
                         {{CountLineEnds(all.substr(0, cut)), cut}, first.Met()});
    const std::string after = Listed(later);
    const bool inside = std::string_view(start) == "Name: five";
    EXPECT_EQ(first.OpenAtEnd(), inside) << start;
    if (!inside) {
      EXPECT_EQ(before + after, expected) << start;
      EXPECT_EQ(first.Refused() + later.Refused(), whole.Refused()) << start;
    }
  }
}

TEST(LineReader, LineEndsCountedAsLinesAreNumbered) {
  // Line ends of every kind at every place in and across the 16-byte blocks.
  std::string text;
  for (int i = 0; i < 400; ++i) {
    text += "ab\r\n\r\n\rx\n"[(i * 7 + i / 5) % 10];
  }
  for (std::size_t from = 0; from < 40; ++from) {
    const std::string_view part = std::string_view(text).substr(from);
    LineReader reader(part, "text", LineReader::Ends::kAnyEnd, LineReader::Long::kInPieces, {});
    LineReader::Line line;
    std::size_t lines = 0;
    while (reader.Next(line)) {
      lines = line.number;
    }
    // The reader numbers a last line without an end too.
    const bool open = !part.empty() && part.back() != '\n' && part.back() != '\r';
    EXPECT_EQ(CountLineEnds(part) + (open ? 1 : 0), lines) << from;
  }
}

TEST(SpectrumReader, RecordsReadAgainFromTheirOffsets) {
  for (const char* name :
       {"nist-crlf-no-last-end.msp", "several-pairs-a-line.msp", "quoted-annotations.msp",
        "num-peaks-zero-then-name.msp", "byte-order-mark.msp", "massbank-record.txt",
        "bad-lines.msp", "cholesterol-like.msp", "golm-mz-int.msp"}) {
    const std::string path = std::string(QUORVEL_SOURCE_DIR) + "/tests/data/spectra/" + name;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    SpectrumReader reader(file, name);
    Spectrum spectrum;
    std::size_t count = 0;
    while (reader.Next(spectrum)) {
      ASSERT_TRUE(reader.RecordsStandAlone()) << name;
      std::FILE* again = std::fopen(path.c_str(), "rb");
      ASSERT_EQ(std::fseek(again, static_cast<long>(spectrum.offset), SEEK_SET), 0);
      SpectrumReader one(again, name);
      Spectrum read;
      ASSERT_TRUE(one.Next(read)) << name << " " << spectrum.index;
      EXPECT_EQ(read.title, spectrum.title) << name;
      EXPECT_EQ(read.formula, spectrum.formula) << name;
      ASSERT_EQ(read.points.size(), spectrum.points.size()) << name << " " << spectrum.title;
      for (std::size_t i = 0; i < read.points.size(); ++i) {
        EXPECT_EQ(read.points[i].mz, spectrum.points[i].mz);
        EXPECT_EQ(read.points[i].intensity, spectrum.points[i].intensity);
      }
      std::fclose(again);
      ++count;
    }
    std::fclose(file);
    EXPECT_GT(count, 0U) << name;
  }
}

}  // namespace
}  // namespace quorvel::spectrum
