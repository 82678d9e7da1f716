#include "spectrum/Jcamp.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "chemistry/Formula.h"
#include "io/Text.h"
#include "spectrum/SpectrumFormula.h"

namespace quorvel::spectrum {
namespace {

// An enumerated value as compared: upper case, blanks dropped.
std::string NormalValue(std::string_view value) {
  std::string normal;
  for (const char c : value) {
    if (c != ' ' && c != '\t') {
      normal += AsciiUpper(c);
    }
  }
  return normal;
}

// The most items of a list value kept: a page has a few variables, and a list of
// thousands of them would only take memory.
constexpr std::size_t kMostItems = 64;

// The items of a list value such as "X, Y, T" (empty items kept, a stray last comma not),
// the first kMostItems of them.
std::vector<std::string> ListOf(std::string_view value) {
  std::vector<std::string> items;
  while (items.size() < kMostItems) {
    const std::size_t comma = value.find(',');
    items.emplace_back(Trimmed(value.substr(0, comma)));
    if (comma == std::string_view::npos) {
      break;
    }
    value.remove_prefix(comma + 1);
  }
  if (items.size() > 1 && items.back().empty()) {
    items.pop_back();
  }
  return items;
}

std::optional<double> NumberOf(std::string_view text) {
  text = Trimmed(text);
  double value = 0;
  if (TakeNumber(text, value) && Trimmed(text).empty()) {
    return value;
  }
  return std::nullopt;
}

// What the unit of an x axis says, compared in upper case without blanks.
enum class AxisUnit { kMassToCharge, kNotMass, kOther };

// The spellings of m/z that mass spectra carry, an empty unit among them: "M/Z", "m/z",
// "AMU", "DALTON", "Da", "MASS", "MASS UNITS", any case, with or without blanks. The units
// of other axes that plainly are not mass: time, wavenumber, wavelength, chemical shift,
// frequency, temperature, volume. Any other unit is kOther (ARBITRARY, say).
AxisUnit AxisUnitOf(std::string_view unit) {
  std::string normal = NormalValue(unit);
  std::erase_if(normal, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  static constexpr std::array<std::string_view, 17> kMass = {
      "",         "M/Z",         "MZ",           "M/E",  "DALTONS",   "DALTON",
      "DA",       "U",           "AMU",          "MASS", "MASSUNITS", "MASSUNIT",
      "M/ZUNITS", "MASS/CHARGE", "MASSTOCHARGE", "TH",   "THOMSON"};
  static constexpr std::array<std::string_view, 30> kNotMass = {
      "SECONDS",     "SECOND",       "SEC",        "S",       "MINUTES",    "MINUTE",
      "MIN",         "MILLISECONDS", "MSEC",       "HOURS",   "1/CM",       "CM-1",
      "CM^-1",       "WAVENUMBERS",  "WAVENUMBER", "NM",      "NANOMETERS", "UM",
      "MICROMETERS", "MICRONS",      "PPM",        "HZ",      "KHZ",        "MHZ",
      "GHZ",         "KELVIN",       "CELSIUS",    "DEGREES", "VOLUME",     "ML"};
  if (std::find(kMass.begin(), kMass.end(), normal) != kMass.end()) {
    return AxisUnit::kMassToCharge;
  }
  if (std::find(kNotMass.begin(), kNotMass.end(), normal) != kNotMass.end()) {
    return AxisUnit::kNotMass;
  }
  return AxisUnit::kOther;
}

// Whether a data type is that of a mass spectrum: an empty one, or one that names mass
// or MS ("MASS SPECTRUM", "CONTINUOUS MASS SPECTRUM", "GC/MS"). "INFRARED SPECTRUM", "GAS
// CHROMATOGRAPH" and "pH TITRATION" are not.
bool IsMassSpectrumType(std::string_view type) {
  bool empty = true;
  while (!type.empty()) {
    // The words of the type, split at anything but letters and digits.
    std::size_t end = 0;
    while (end < type.size() && IsAsciiAlnum(type[end])) {
      ++end;
    }
    const std::string word = NormalValue(type.substr(0, end));
    if (word == "MS" || word.find("MASS") != std::string::npos) {
      return true;
    }
    empty = empty && word.empty();
    type.remove_prefix(std::min(type.size(), end + 1));
  }
  return empty;
}

// What a data table's label and form, the block's ##DATA CLASS= and its data type say of
// the kind of its data, in that order: ##PEAK TABLE= and a page's "PEAKS" (or a class of
// PEAK TABLE) are peaks; ##XYDATA=, ##XYPOINTS= and a page's XYDATA, XYPOINTS or PROFILE
// (or a class of XYDATA or XYPOINTS) are a profile, and so is a table that says nothing
// in a block of a CONTINUOUS data type.
DataKind KindOf(std::string_view label, std::string_view form, std::string_view dataClass,
                std::string_view dataType) {
  if (label == "PEAKTABLE") {
    return DataKind::kPeaks;
  }
  if (label == "XYDATA" || label == "XYPOINTS") {
    return DataKind::kProfile;
  }
  const std::string normalForm = NormalValue(form);
  const auto inForm = [&](std::string_view word) {
    return normalForm.find(word) != std::string::npos;
  };
  if (inForm("PEAKS")) {
    return DataKind::kPeaks;
  }
  if (inForm("XYDATA") || inForm("XYPOINTS") || inForm("PROFILE")) {
    return DataKind::kProfile;
  }
  const std::string normalClass = NormalValue(dataClass);
  if (normalClass == "PEAKTABLE") {
    return DataKind::kPeaks;
  }
  if (normalClass == "XYDATA" || normalClass == "XYPOINTS") {
    return DataKind::kProfile;
  }
  if (NormalValue(dataType).find("CONTINUOUS") != std::string::npos) {
    return DataKind::kProfile;
  }
  return DataKind::kUnsaid;
}

// Blocks open at once beyond this are read as following one another: LINK blocks nest a
// level or two, and a file of unclosed blocks would otherwise keep them all.
constexpr std::size_t kDeepestBlocks = 16;
// The room for ordinates kept from one table for the next.
constexpr std::size_t kKeptOrdinates = std::size_t{1} << 20;
// Data types a message names.
constexpr std::size_t kMostTypesNamed = 8;

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r';
}

// How much of a value a message quotes.
constexpr std::size_t kShown = 20;
// How much of a data type or a unit.
constexpr std::size_t kShownName = 40;

std::string Shown(std::string_view text) {
  return spectrum::Shown(text, kShown);
}

// An x of the X check as its messages show it, to six digits: 40.8, not
// 40.800000000000004.
std::string ShortNumber(double x) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.6g", x);
  return text.data();
}

// The X check's refusal of a line whose abscissa, after the factor, is `x` where the
// points before it reach `reached`.
std::string XCheckMessage(double x, double reached) {
  return "the X check fails: the line starts at x " + ShortNumber(x) +
         ", where the points before it reach x " + ShortNumber(reached) + " (a line left out?)";
}

// Whether a line's abscissa `x` fits the x `reached` by the points before it, within half
// a step. A line that starts with a Y check value gives the x of that value, the last
// point of the line before, in most files and that of the point after it in some: both
// fit.
bool AbscissaFits(double x, double reached, double step, bool checkValue) {
  const double half = std::fabs(step) / 2;
  return std::fabs(x - reached) <= half || (checkValue && std::fabs(x - reached - step) <= half);
}

}  // namespace

std::string NormalLabel(std::string_view label) {
  std::string normal;
  for (const char c : Trimmed(label)) {
    if (c == ' ' || c == '-' || c == '/' || c == '_' || c == '\t') {
      continue;
    }
    normal += AsciiUpper(c);
  }
  return normal;
}

AsdfFault DecodeAsdf(std::string_view text, AsdfState& state, std::vector<double>& ys, char& bad,
                     std::size_t limit) {
  using Kind = AsdfState::Kind;
  std::size_t at = 0;
  const auto digits = [&](double lead) {
    double value = lead;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + (text[at++] - '0');
    }
    return value;
  };
  const auto add = [&](double y) {
    if (!std::isfinite(y)) {
      return AsdfFault::kOutOfRange;
    }
    if (ys.size() >= limit) {
      return AsdfFault::kTooMany;
    }
    state.y = y;
    ys.push_back(y);
    return AsdfFault::kNone;
  };
  while (at < text.size()) {
    const char c = text[at];
    AsdfFault fault = AsdfFault::kNone;
    if (IsSeparator(c)) {
      ++at;
      continue;
    }
    if ((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-') {
      std::string_view rest = text.substr(at);
      double value = 0;
      bool outOfRange = false;
      if (!TakeAsdfNumber(rest, value, outOfRange)) {
        bad = c;
        return outOfRange ? AsdfFault::kOutOfRange : AsdfFault::kCharacter;
      }
      at = text.size() - rest.size();
      fault = add(value);
      state.last = Kind::kValue;
      state.endsInDif = false;
    } else if (c == '@' || (c >= 'A' && c <= 'I') || (c >= 'a' && c <= 'i')) {
      ++at;
      const double lead = c == '@' ? 0 : (c <= 'I' ? c - 'A' + 1 : c - 'a' + 1);
      const double value = digits(lead);
      fault = add((c >= 'a' && c <= 'i') ? -value : value);
      state.last = Kind::kValue;
      state.endsInDif = false;
    } else if (c == '%' || (c >= 'J' && c <= 'R') || (c >= 'j' && c <= 'r')) {
      ++at;
      const double lead = c == '%' ? 0 : (c <= 'R' ? c - 'J' + 1 : c - 'j' + 1);
      const double value = digits(lead);
      state.lastDif = (c >= 'j' && c <= 'r') ? -value : value;
      fault = add(state.y + state.lastDif);
      state.last = Kind::kDif;
      state.endsInDif = true;
    } else if ((c >= 'S' && c <= 'Z') || c == 's') {
      ++at;
      const double count = digits(c == 's' ? 9 : c - 'S' + 1);
      if (state.last == Kind::kNone || count < 1) {
        bad = c;
        return AsdfFault::kCharacter;
      }
      if (count - 1 > static_cast<double>(limit - std::min(limit, ys.size()))) {
        return AsdfFault::kTooMany;
      }
      const auto repeats = static_cast<std::size_t>(count) - 1;
      for (std::size_t i = 0; i < repeats && fault == AsdfFault::kNone; ++i) {
        fault = add(state.last == Kind::kDif ? state.y + state.lastDif : state.y);
      }
    } else {
      bad = c;
      return AsdfFault::kCharacter;
    }
    if (fault != AsdfFault::kNone) {
      return fault;
    }
  }
  return AsdfFault::kNone;
}

JcampReader::Block& JcampReader::Top() {
  if (blocks_.empty()) {
    blocks_.emplace_back();
  }
  return blocks_.back();
}

bool JcampReader::Next(Spectrum& spectrum, Problem& problem, DataKind& kind) {
  Lines::Line line;
  while (lines_.Next(line)) {
    if (line.tooLong) {
      // In a table it refuses the spectrum; elsewhere the record it belongs to is lost.
      const bool inTable = table_ != Table::kNone && !skipping_;
      problem = Problem{line.number, kNoSeparatorMessage, !inTable};
      if (inTable) {
        skipping_ = true;
        return true;
      }
      continue;
    }
    const std::size_t comment = line.text.find("$$");
    if (line.continued) {
      // A later piece of a long line: more of a table's line, unless a comment took the
      // rest of it; of any other line, nothing of use.
      const bool inComment = commentGoesOn_;
      commentGoesOn_ = line.goesOn && (inComment || comment != std::string_view::npos);
      if (!inComment && table_ != Table::kNone && !skipping_ &&
          !TableLine(line.text.substr(0, comment), line.number, true, spectrum, problem)) {
        skipping_ = true;
        return true;
      }
      continue;
    }
    commentGoesOn_ = line.goesOn && comment != std::string_view::npos;
    const std::string_view text = line.text.substr(0, comment);
    const std::string_view start = Trimmed(text);
    const bool record = start.size() >= 2 && start[0] == '#' && start[1] == '#';
    if (record && table_ != Table::kNone) {
      // The table ends at the next record, which is read again after it.
      lines_.GiveBack(line);
      if (EndTable(spectrum, problem)) {
        return true;
      }
      continue;
    }
    if (record) {
      const std::size_t equals = start.find('=');
      const std::string label = NormalLabel(
          start.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2));
      const std::string_view value =
          equals == std::string_view::npos ? std::string_view() : Trimmed(start.substr(equals + 1));
      lastLabel_ = label;
      if (Record(label, value, line.number, spectrum, problem, kind) && !problem.message.empty() &&
          !problem.warning) {
        skipping_ = true;  // the refused table, to its end
        return true;
      }
      continue;
    }
    if (table_ != Table::kNone) {
      if (skipping_) {
        continue;
      }
      if (!TableLine(text, line.number, false, spectrum, problem)) {
        skipping_ = true;
        return true;
      }
      if (table_ == Table::kPairs) {
        TakePlainTableLines(spectrum);
      }
      continue;
    }
    // A continuation line of a record: pairs after NPOINTS with no table label start a
    // table of pairs; a title goes on; anything else is of no use here.
    if (lastLabel_ == "NPOINTS" && !start.empty()) {
      std::string_view numbers = start;
      double value = 0;
      if (TakeNumber(numbers, value)) {
        OpenTable("", "(XY..XY)", line.number, spectrum, problem, kind);
        if (!problem.message.empty() || !TableLine(text, line.number, false, spectrum, problem)) {
          skipping_ = true;
          return true;
        }
        continue;
      }
    }
    if (lastLabel_ == "TITLE" && !start.empty() && !blocks_.empty()) {
      blocks_.back().title += " ";
      blocks_.back().title += Utf8OrLatin1(start);
    }
  }
  return table_ != Table::kNone && EndTable(spectrum, problem);
}

bool JcampReader::EndTable(Spectrum& spectrum, Problem& problem) {
  const bool refused = skipping_;
  table_ = Table::kNone;
  skipping_ = false;
  if (refused) {
    return false;  // its refusal was handed out when it was met
  }
  CloseTable(spectrum, problem);
  return true;
}

bool JcampReader::Record(const std::string& label, std::string_view value, std::size_t line,
                         Spectrum& spectrum, Problem& problem, DataKind& kind) {
  if (label == "TITLE") {
    // A block starts; inside a LINK block it is a child, else it follows the last.
    if (!blocks_.empty() &&
        ((!blocks_.back().link && !blocks_.back().ntuples) || blocks_.size() == kDeepestBlocks)) {
      blocks_.pop_back();
    }
    blocks_.emplace_back();
    blocks_.back().title = Utf8OrLatin1(value);
    return false;
  }
  if (label == "END") {
    if (!blocks_.empty()) {
      blocks_.pop_back();
    }
    return false;
  }
  Block& block = Top();
  if (label == "DATATYPE") {
    block.dataType = std::string(value);
    block.link = block.link || NormalValue(value).rfind("LINK", 0) == 0;
    NoteType(value);
  } else if (label == "BLOCKS") {
    block.link = true;
  } else if (label == "DATACLASS") {
    block.dataClass = std::string(value);
  } else if (label == "XUNITS") {
    block.xUnits = std::string(value);
  } else if (label == "MOLFORM") {
    block.formula = std::string(value);
  } else if (label == "MW") {
    block.mw = std::string(value);
  } else if (label == "XFACTOR" || label == "YFACTOR" || label == "FIRSTX" || label == "LASTX" ||
             label == "NPOINTS") {
    std::optional<double> number = NumberOf(value);
    // A decimal comma, as some instruments write header numbers, is read and reported.
    const std::string_view trimmed = Trimmed(value);
    const std::size_t comma = trimmed.find(',');
    if (!number && comma != std::string_view::npos &&
        trimmed.find(',', comma + 1) == std::string_view::npos &&
        trimmed.find('.') == std::string_view::npos) {
      std::string pointed(trimmed);
      pointed[comma] = '.';
      number = NumberOf(pointed);
      if (number) {
        problem = Problem{line,
                          "##" + label + "= '" + Shown(value) + "' is read as " +
                              NumberText(*number) + ", with a decimal comma",
                          true};
      }
    }
    std::erase_if(block.unreadable, [&](const auto& entry) { return entry.first == label; });
    if (!number) {
      Problem unreadable{line, "##" + label + "= needs a number, not '" + Shown(value) + "'", true};
      if (label != "NPOINTS") {
        // Points at a scale or place not known would be wrong points: the table that
        // needs the number is refused.
        unreadable.warning = false;
        block.unreadable.emplace_back(label, unreadable);
      } else {
        problem = unreadable;
      }
      return false;
    }
    if (label == "XFACTOR") {
      block.xFactor = *number;
    } else if (label == "YFACTOR") {
      block.yFactor = *number;
    } else if (label == "FIRSTX") {
      block.firstX = *number;
    } else if (label == "LASTX") {
      block.lastX = *number;
    } else {
      block.points = *number;
    }
  } else if (label == "NTUPLES") {
    block.ntuples = true;
    block.dataType = std::string(value);
    NoteType(value);
  } else if (label == "ENDNTUPLES") {
    block.ntuples = false;
  } else if (label == "SYMBOL") {
    block.symbols = ListOf(value);
  } else if (label == "UNITS") {
    block.units = ListOf(value);
  } else if (label == "FACTOR") {
    block.factors = ListOf(value);
  } else if (label == "FIRST") {
    block.firsts = ListOf(value);
  } else if (label == "LAST") {
    block.lasts = ListOf(value);
  } else if (label == "PAGE") {
    block.page = std::string(value);
  } else if (label == "SCANNUMBER") {
    block.page = "scan " + std::string(value);
  } else if (label == "PEAKTABLE" || label == "XYPOINTS" || label == "XYDATA" ||
             label == "DATATABLE") {
    OpenTable(label, value, line, spectrum, problem, kind);
    return true;
  }
  return false;
}

void JcampReader::OpenTable(std::string_view label, std::string_view form, std::size_t line,
                            Spectrum& spectrum, Problem& problem, DataKind& kind) {
  Block& block = Top();
  tables_ = true;
  kind = KindOf(label, form, block.dataClass, block.dataType);
  MakeAnew(spectrum);
  spectrum.line = line;
  spectrum.title = block.title;
  if (!block.page.empty()) {
    if (!spectrum.title.empty()) {
      spectrum.title += ", ";
    }
    spectrum.title += Utf8OrLatin1(block.page);
  }
  SetFormulaAndMion(spectrum, block.formula, block.mw);
  tableLine_ = line;
  expected_ = block.points;
  block.points.reset();
  xFactor_ = block.xFactor;
  yFactor_ = block.yFactor;
  firstX_ = block.firstX;
  lastX_ = block.lastX;
  std::string xUnits = block.xUnits;
  if (block.ntuples || !block.symbols.empty()) {
    // The variables X and Y of the page, by their symbols.
    const auto at = [&](std::string_view symbol, std::size_t fallback) {
      for (std::size_t i = 0; i < block.symbols.size(); ++i) {
        if (SameText(block.symbols[i], symbol)) {
          return i;
        }
      }
      return fallback;
    };
    const std::size_t x = at("X", 0);
    const std::size_t y = at("Y", 1);
    const auto item = [](const std::vector<std::string>& list, std::size_t i) {
      return i < list.size() ? list[i] : std::string();
    };
    if (!item(block.units, x).empty()) {
      xUnits = item(block.units, x);
    }
    if (const auto f = NumberOf(item(block.factors, x))) {
      xFactor_ = *f;
    }
    if (const auto f = NumberOf(item(block.factors, y))) {
      yFactor_ = *f;
    }
    if (const auto f = NumberOf(item(block.firsts, x))) {
      firstX_ = *f;
    }
    if (const auto f = NumberOf(item(block.lasts, x))) {
      lastX_ = *f;
    }
  }
  pendingCount_ = 0;
  ys_.clear();
  asdf_ = AsdfState{};
  checkPending_ = false;
  firstLineX_.reset();
  secondLine_.reset();
  lineX_.reset();
  table_ = Table::kPairs;
  if (!IsMassSpectrumType(block.dataType)) {
    problem = Problem{line, "the data type is " + Shown(Trimmed(block.dataType), kShownName) +
                                ", not a mass spectrum"};
    return;
  }
  const AxisUnit unit = AxisUnitOf(xUnits);
  if (unit == AxisUnit::kNotMass) {
    problem = Problem{line, "the x axis is in " + Shown(Trimmed(xUnits), kShownName) + ", not m/z"};
    return;
  }
  const std::string normal = NormalValue(form);
  if (normal.rfind("(X++(Y..Y))", 0) == 0) {
    table_ = Table::kAsdf;
    group_ = 1;
  } else if (normal.rfind("(XY..XY)", 0) == 0 || normal.rfind("(XYM..XYM)", 0) == 0 ||
             normal.rfind("(XYW..XYW)", 0) == 0) {
    group_ = normal[3] == '.' ? 2 : 3;
  } else {
    problem = Problem{line, "a data table of the form '" + Shown(form) +
                                "' is not read; (XY..XY), (XYW..XYW), (XYM..XYM) and "
                                "(X++(Y..Y)) are"};
    return;
  }
  for (const auto& [label, unreadable] : block.unreadable) {
    if (label == "XFACTOR" || label == "YFACTOR" || table_ == Table::kAsdf) {
      problem = unreadable;
      return;
    }
  }
  if (table_ == Table::kAsdf && (!firstX_ || !lastX_)) {
    problem = Problem{line, "an (X++(Y..Y)) table needs ##FIRSTX= and ##LASTX="};
    return;
  }
  if (unit == AxisUnit::kOther) {
    problem = Problem{
        line, "the x axis is in " + Shown(Trimmed(xUnits), kShownName) + ", read as m/z", true};
  }
}

void JcampReader::NoteType(std::string_view type) {
  const std::string shown = Shown(Trimmed(type), kShownName);
  if (types_.size() < kMostTypesNamed && !shown.empty() &&
      std::find(types_.begin(), types_.end(), shown) == types_.end()) {
    types_.push_back(shown);
  }
}

std::string JcampReader::WhyNone() const {
  std::string why = tables_ ? "no data table of a mass spectrum was read"
                            : "no block holds a data table (##PEAK TABLE=, ##XYDATA=, ##XYPOINTS= "
                              "or ##DATA TABLE=) to read";
  for (std::size_t i = 0; i < types_.size(); ++i) {
    why += (i == 0 ? "; the blocks are of the data types " : ", ") + types_[i];
  }
  return why;
}

bool JcampReader::CheckAbscissa(double x, std::size_t index, bool checkValue, std::size_t line,
                                Problem& problem) {
  x *= xFactor_;
  // The step between points: from ##FIRSTX=, ##LASTX= and ##NPOINTS= where the table has
  // them all, else from the lines read so far (the first and the one before this).
  std::optional<double> step;
  if (expected_ && *expected_ > 1) {
    step = (*lastX_ - *firstX_) / (*expected_ - 1);
  } else if (firstLineX_ && lineX_ && lineX_->second > firstLineX_->second) {
    step = (lineX_->first - firstLineX_->first) /
           static_cast<double>(lineX_->second - firstLineX_->second);
  }
  const std::optional<std::pair<double, std::size_t>> before = lineX_;
  if (!firstLineX_) {
    firstLineX_.emplace(x, index);  // the first line: its ordinates start at 0
  } else if (!step) {
    secondLine_ = SecondLine{x, index, line, checkValue};  // checked once the step is known
  }
  lineX_.emplace(x, index);
  if (!step || !std::isfinite(*step) || !before) {
    return true;
  }
  // From the line before: files whose abscissae drift a little from FIRSTX's grid over
  // thousands of points still show a line left out, which moves it by whole lines.
  const double reached = before->first + *step * static_cast<double>(index - before->second);
  if (AbscissaFits(x, reached, *step, checkValue)) {
    return true;
  }
  problem = Problem{line, XCheckMessage(x, reached)};
  return false;
}

bool JcampReader::AddNumber(double value, double& x, double& y, std::size_t& count,
                            std::vector<Point>& points) const {
  // The point's numbers stay in the callers' locals: stored and loaded again as a pair
  // they would wait for the stores to land.
  if (count == 0) {
    x = value;
  } else if (count == 1) {
    y = value;
  }
  if (++count == group_) {
    const Point point{x * xFactor_, y * yFactor_};
    if (points.size() == kMaxPoints || !(point.mz >= 0) || !std::isfinite(point.mz) ||
        !std::isfinite(point.intensity)) {
      return false;
    }
    count = 0;
    points.push_back(point);
  }
  return true;
}

std::string JcampReader::Refusal(double x, double y, std::size_t points) const {
  if (points == kMaxPoints) {
    return TooManyPointsMessage();
  }
  const double mz = x * xFactor_;
  if (std::isfinite(mz) && mz < 0) {
    return NegativeMzMessage(mz);
  }
  return "the point " + NumberText(x) + ", " + NumberText(y) +
         " times the factors is beyond the range of numbers";
}

bool JcampReader::TableLine(std::string_view text, std::size_t line, bool continued,
                            Spectrum& spectrum, Problem& problem) {
  if (table_ == Table::kAsdf) {
    std::string_view rest = Trimmed(text);
    if (rest.empty()) {
      return true;
    }
    if (!continued) {
      double x = 0;
      bool outOfRange = false;
      if (!TakeAsdfNumber(rest, x, outOfRange)) {
        problem = Problem{
            line, outOfRange ? "the abscissa '" + Shown(rest) + "' is beyond the range of numbers"
                             : "a line of an (X++(Y..Y)) table starts with its "
                               "abscissa, not '" +
                                   Shown(rest) + "'"};
        return false;
      }
      checkPending_ = asdf_.endsInDif && !ys_.empty();
      asdf_.last = AsdfState::Kind::kNone;
      // The line's abscissa is the x of its first ordinate: of the check value, where it
      // starts with one, the last point of the line before.
      if (!CheckAbscissa(x, ys_.size() - (checkPending_ ? 1 : 0), checkPending_, line, problem)) {
        return false;
      }
    }
    const std::size_t before = ys_.size();
    const double lastY = asdf_.y;
    char bad = 0;
    switch (DecodeAsdf(rest, asdf_, ys_, bad, kMaxPoints + (checkPending_ ? 1 : 0))) {
      case AsdfFault::kNone:
        break;
      case AsdfFault::kCharacter:
        problem = Problem{line, "the character '" + Shown(std::string_view(&bad, 1)) +
                                    "' is not one of an (X++(Y..Y)) table"};
        return false;
      case AsdfFault::kTooMany:
        problem = Problem{line, TooManyPointsMessage()};
        return false;
      case AsdfFault::kOutOfRange:
        problem = Problem{line, "an ordinate is beyond the range of numbers"};
        return false;
    }
    if (checkPending_ && ys_.size() > before) {
      // The check value, wherever the line was cut into pieces.
      checkPending_ = false;
      if (ys_[before] != lastY) {
        problem = Problem{line, "the Y check fails: the line starts at " + NumberText(ys_[before]) +
                                    ", the line before ended at " + NumberText(lastY)};
        return false;
      }
      ys_.erase(ys_.begin() + static_cast<std::ptrdiff_t>(before));
    }
    for (std::size_t i = before; i < ys_.size(); ++i) {
      if (!std::isfinite(ys_[i] * yFactor_)) {
        problem = Problem{line, "the ordinate " + NumberText(ys_[i]) + " times ##YFACTOR= " +
                                    NumberText(yFactor_) + " is beyond the range of numbers"};
        return false;
      }
    }
    return true;
  }
  const char* p = text.data();
  const char* const end = p + text.size();
  double x = pending_[0];
  double y = pending_[1];
  std::size_t count = pendingCount_;
  while (true) {
    while (p != end && IsSeparator(*p)) {
      ++p;
    }
    if (p == end) {
      break;
    }
    const char* const first = p;
    double value = 0;
    if (!TakeNumberAt(p, end, value) || (p != end && !IsSeparator(*p) && *p != '+' && *p != '-')) {
      problem = Problem{
          line, "'" + Shown(std::string_view(first, static_cast<std::size_t>(end - first))) +
                    "' is not a number"};
      return false;
    }
    if (!AddNumber(value, x, y, count, spectrum.points)) {
      problem = Problem{line, Refusal(x, y, spectrum.points.size())};
      return false;
    }
  }
  // A point may go on on the next line.
  pending_[0] = x;
  pending_[1] = y;
  pendingCount_ = count;
  return true;
}

void JcampReader::TakePlainTableLines(Spectrum& spectrum) {
  const std::string_view bytes = lines_.Unread();
  const char* const end = bytes.data() + bytes.size();
  const char* line = bytes.data();
  const auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
  Lines::Taken taken;
  while (line != end && digit(*line)) {
    // The line is read into locals and the points, and kept only once it is read whole.
    const std::size_t before = spectrum.points.size();
    double x = pending_[0];
    double y = pending_[1];
    std::size_t count = pendingCount_;
    const char* p = line;
    bool plain = true;
    for (;;) {
      double value = 0;
      if (!TakeNumberAt(p, end, value)) {
        plain = false;
        break;
      }
      if (!AddNumber(value, x, y, count, spectrum.points)) {
        plain = false;
        break;
      }
      while (p != end && (*p == ' ' || *p == '\t' || *p == ',' || *p == ';')) {
        ++p;
      }
      if (p == end || !digit(*p)) {
        plain = p != end && (*p == '\n' || *p == '\r');
        break;
      }
    }
    const char* const next = plain && static_cast<std::size_t>(p - line) <= LineReader::kLongestLine
                                 ? Lines::AfterEnd(p, end)
                                 : nullptr;
    if (next == nullptr) {
      spectrum.points.resize(before);
      break;
    }
    pending_[0] = x;
    pending_[1] = y;
    pendingCount_ = count;
    line = next;
    taken.bytes = static_cast<std::size_t>(line - bytes.data());
    ++taken.lines;
  }
  lines_.Took(taken);
}

bool JcampReader::EvenPoints(Spectrum& spectrum, Problem& problem) const {
  const std::size_t n = ys_.size();
  const double first = *firstX_;
  const double step = n > 1 ? (*lastX_ - first) / static_cast<double>(n - 1) : 0;
  if (first < 0 || *lastX_ < 0 || !std::isfinite(step)) {
    problem = Problem{
        tableLine_, "the m/z range " + NumberText(first) + " to " + NumberText(*lastX_) +
                        " of ##FIRSTX= and ##LASTX= " +
                        (std::isfinite(step) ? "goes below 0" : "is beyond the range of numbers")};
    return false;
  }
  // The lines the step was not known for yet: the first and the second.
  if (firstLineX_ && n > 1 && std::fabs(firstLineX_->first - first) > std::fabs(step) / 2) {
    problem = Problem{tableLine_, "the X check fails: the table starts at x " +
                                      ShortNumber(firstLineX_->first) + ", ##FIRSTX= says " +
                                      ShortNumber(first)};
    return false;
  }
  if (secondLine_ && n > 1) {
    const double reached = first + step * static_cast<double>(secondLine_->index);
    if (!AbscissaFits(secondLine_->x, reached, step, secondLine_->checkValue)) {
      problem = Problem{secondLine_->line, XCheckMessage(secondLine_->x, reached)};
      return false;
    }
  }
  spectrum.points.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    spectrum.points[i] = Point{first + step * static_cast<double>(i), ys_[i] * yFactor_};
  }
  if (expected_ && *expected_ != static_cast<double>(n)) {
    problem = Problem{tableLine_, "##NPOINTS= says " + NumberText(*expected_) +
                                      ", the table holds " + std::to_string(n) + " points"};
    return false;
  }
  return true;
}

bool JcampReader::CloseTable(Spectrum& spectrum, Problem& problem) {
  if (!ys_.empty()) {
    const bool read = EvenPoints(spectrum, problem);
    ys_.clear();
    if (ys_.capacity() > kKeptOrdinates) {
      std::vector<double>().swap(ys_);  // a huge table's room is given back
    }
    return read;
  }
  if (pendingCount_ != 0) {
    problem = Problem{tableLine_, "the table ends in the middle of a point"};
    return false;
  }
  if (spectrum.points.empty()) {
    problem = Problem{tableLine_, "the table holds no points"};
    return false;
  }
  if (expected_ && *expected_ != static_cast<double>(spectrum.points.size())) {
    problem = Problem{tableLine_,
                      "##NPOINTS= says " + NumberText(*expected_) + ", the table holds " +
                          std::to_string(spectrum.points.size()) + " points",
                      true};
  }
  return true;
}

}  // namespace quorvel::spectrum
