#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spectrum/FormatReader.h"
#include "spectrum/Lines.h"

namespace quorvel::spectrum {

// The label of a JCAMP-DX labelled data record as it is compared: upper case, without
// blanks, hyphens, slashes and underscores; a leading "." or "$" is kept.
//   "Data Type" -> "DATATYPE";  ".IONIZATION MODE" -> ".IONIZATIONMODE";  "x-units" -> "XUNITS"
std::string NormalLabel(std::string_view label);

// Where the decoding of an (X++(Y..Y)) table stands between lines, and between the
// pieces of a long line.
struct AsdfState {
  enum class Kind { kNone, kValue, kDif };
  double y = 0;             // the last ordinate
  Kind last = Kind::kNone;  // of the last item of the line so far, for a DUP after it
  double lastDif = 0;       // the last DIF, for a DUP after it
  bool endsInDif = false;   // the line so far ends in DIF form
};

// Why DecodeAsdf stopped.
enum class AsdfFault {
  kNone,
  kCharacter,   // a character that is no part of the forms (`bad`), or a DUP with nothing to repeat
  kTooMany,     // the ordinates would grow beyond the limit (a DUP count can ask for millions)
  kOutOfRange,  // an ordinate beyond the range of a double
};

// Decodes one line (or a piece of a long line) of an (X++(Y..Y)) table after its
// abscissa: AFFN, PAC, SQZ, DIF and DUP values, appended to `ys` (at most `limit` in
// all). `state` carries the last ordinate from the line before (for a DIF that starts
// the line: set `state.last` to kNone at a line's start) and says on return whether the
// line ended in DIF form, when the next line starts with a check value.
// Every letter is a character of the compressed forms, so a number glued to a letter
// ends before it; only an AFFN value written with a signed exponent ("1.5E+03",
// "3.01749e+006") has one.
//   "@AJ%T" (y 0)      -> 0 1 2 2 2 2 (DIF of 1, then DIF 0 repeated)
//   "1000 1010 1020"   -> 1000 1010 1020
//   "5+3-4"            -> 5 3 -4
//   "E77J6"            -> 577 593 (SQZ +577, DIF +16)
//   "12E5"             -> 12 55 (AFFN 12, SQZ +55: no exponent)
//   "1.5E+03"          -> 1500
AsdfFault DecodeAsdf(std::string_view text, AsdfState& state, std::vector<double>& ys, char& bad,
                     std::size_t limit = kMaxPoints);

// Reads JCAMP-DX mass spectra: simple blocks, LINK blocks with their children (blocks
// without a data table, such as structures, are skipped), NTUPLES pages and blocks or
// data tables written one after another. Every data table starts a spectrum, taking the
// header records read before it. Tables: PEAK TABLE and XYPOINTS in (XY..XY), (XYW..XYW)
// and (XYM..XYM) with any separators and PAC numbers, XYDATA in (X++(Y..Y)) with the
// compressed forms and the Y check (X from FIRSTX, LASTX and the count), XYDATA in
// (XY..XY), and pairs after NPOINTS with no table label. A spectrum whose x axis is
// not m/z is refused, and so is one with no points, a negative m/z, a number beyond the
// range of a double (as written or once scaled), or a factor it needs that cannot be
// read ("##YFACTOR=half"; a decimal comma, "##YFACTOR=0,5", as some instruments write
// header numbers, is read with a warning; never in a table, where the comma separates x
// and y). The x axis is m/z where its unit is one of the spellings of m/z (AxisUnitOf in
// the reader: "M/Z", "m/z", "AMU", "DALTON", "DA", "MASS", "MASS UNITS", or none); a unit
// plainly not mass (time, wavenumber, wavelength, ppm, frequency) refuses the spectrum,
// naming it, and any other is read as m/z with a warning. A data type that names neither
// mass nor MS ("INFRARED SPECTRUM", "GAS CHROMATOGRAPH") refuses it too. What the table
// declares tells peaks from a profile: ##PEAK TABLE=, a page's "PEAKS" or a ##DATA CLASS=
// of PEAK TABLE are peaks, ##XYDATA=, ##XYPOINTS= or a page's XYDATA, XYPOINTS or PROFILE
// a profile. Each line of an (X++(Y..Y)) table is checked: its abscissa must lie within
// half a step of the x its points reach from the line before (the step from FIRSTX, LASTX
// and NPOINTS, else from the lines read), or the table is refused at that line; a Y check value is
// one wherever a long line is cut into pieces.
// In an (X++(Y..Y)) table the abscissa and the ordinates follow DecodeAsdf's rule: every
// letter is a compressed form's, so "35625E77J6" is the abscissa 35625 followed by the
// ordinates 577 and 593, and "1 A1 12E5" gives 11, 12 and 55; a number has an exponent
// only where it carries its sign ("1.5E+03").
class JcampReader : public FormatReader {
 public:
  explicit JcampReader(Lines& lines) : lines_(lines) {}

  bool Next(Spectrum& spectrum, Problem& problem, DataKind& kind) override;
  std::string WhyNone() const override;

 private:
  struct Block {
    std::string title;
    std::string dataType;
    std::string dataClass;
    bool link = false;  // a LINK block, whose children follow
    std::string xUnits;
    std::string formula;
    std::string mw;
    double xFactor = 1;
    double yFactor = 1;
    std::optional<double> firstX;
    std::optional<double> lastX;
    std::optional<double> points;  // NPOINTS of the next table
    // Records of numbers that could not be read, by label, each with its refusal.
    std::vector<std::pair<std::string, Problem>> unreadable;
    std::string page;
    // NTUPLES: the lists of the variables, by symbol.
    bool ntuples = false;
    std::vector<std::string> symbols;
    std::vector<std::string> units;
    std::vector<std::string> factors;
    std::vector<std::string> firsts;
    std::vector<std::string> lasts;
  };
  enum class Table { kNone, kPairs, kAsdf };

  // Handles a record's label and value; true where it opens a data table, whose
  // spectrum is then set up in `spectrum` (or refused in `problem`).
  bool Record(const std::string& label, std::string_view value, std::size_t line,
              Spectrum& spectrum, Problem& problem, DataKind& kind);
  // Sets up the spectrum of a data table of `label` ("" for pairs with no table label)
  // and `form` from the header records, with the `kind` they declare, or refuses it in
  // `problem` (its lines are then skipped).
  void OpenTable(std::string_view label, std::string_view form, std::size_t line,
                 Spectrum& spectrum, Problem& problem, DataKind& kind);
  // Keeps a data type met for WhyNone.
  void NoteType(std::string_view type);
  // Reads one line of the open table (or a piece of one: `continued` for a piece after
  // the first); false with `problem` set where it is refused.
  bool TableLine(std::string_view text, std::size_t line, bool continued, Spectrum& spectrum,
                 Problem& problem);
  // The X check of an (X++(Y..Y)) table: whether a line's abscissa `x` (before the
  // factor) lies within half a step of the x that the `index` ordinates before it reach
  // from the line before (`checkValue`: the line starts with a Y check value); false with
  // `problem` set where it does not (a line left out, say).
  bool CheckAbscissa(double x, std::size_t index, bool checkValue, std::size_t line,
                     Problem& problem);
  // `value` as the next number of the point of a pairs table being read (`x`, `y` and
  // the `count` of its numbers so far), the point added to `points` once whole; false,
  // adding nothing, where they hold kMaxPoints already, or where the point scaled by the
  // factors has a negative m/z or a number beyond the range of a double.
  bool AddNumber(double value, double& x, double& y, std::size_t& count,
                 std::vector<Point>& points) const;
  // Why AddNumber refused the point of `x` and `y` with `points` held.
  std::string Refusal(double x, double y, std::size_t points) const;
  // TableLine for the lines of a pairs table that follow, the quick way: straight from
  // the unread bytes, as long as they are plain (numbers and separators, starting with a
  // digit). Stops before any other line, which TableLine then reads.
  void TakePlainTableLines(Spectrum& spectrum);
  // The points of an (X++(Y..Y)) table from its ordinates, evenly spread from FIRSTX to
  // LASTX, after the X checks left for the end; false with `problem` set where its
  // spectrum is refused.
  bool EvenPoints(Spectrum& spectrum, Problem& problem) const;
  // Ends the open table; false with `problem` set where its spectrum is refused.
  bool CloseTable(Spectrum& spectrum, Problem& problem);
  // Ends the open table at a record or the end of the file: true where its spectrum (or
  // its refusal) is to be handed out, false for a table refused before.
  bool EndTable(Spectrum& spectrum, Problem& problem);
  Block& Top();

  Lines& lines_;
  std::vector<Block> blocks_;
  Table table_ = Table::kNone;
  bool skipping_ = false;            // the rest of a refused table
  std::string lastLabel_;            // of the record whose continuation lines follow
  bool commentGoesOn_ = false;       // a "$$" comment takes the rest of a long line
  std::size_t group_ = 2;            // numbers a point of a pairs table
  std::array<double, 3> pending_{};  // the numbers of a point not yet whole
  std::size_t pendingCount_ = 0;
  std::vector<double> ys_;  // of an (X++(Y..Y)) table
  AsdfState asdf_;
  // The line's first ordinate is still to come and is its Y check value (the line
  // before ended in DIF form); it may open the second piece of a long line.
  bool checkPending_ = false;
  // The abscissa of the table's first line, and of the line before, with the ordinates
  // before each: for the X check of a table without ##NPOINTS=.
  std::optional<std::pair<double, std::size_t>> firstLineX_;
  std::optional<std::pair<double, std::size_t>> lineX_;
  // The second line, checked at the table's end where the step is not known before.
  struct SecondLine {
    double x = 0;
    std::size_t index = 0;
    std::size_t line = 0;
    bool checkValue = false;
  };
  std::optional<SecondLine> secondLine_;
  std::vector<std::string> types_;  // the data types met, for WhyNone
  bool tables_ = false;             // whether any data table was met
  std::optional<double> expected_;  // its NPOINTS
  std::size_t tableLine_ = 0;
  double xFactor_ = 1;
  double yFactor_ = 1;
  std::optional<double> firstX_;
  std::optional<double> lastX_;
};

}  // namespace quorvel::spectrum
