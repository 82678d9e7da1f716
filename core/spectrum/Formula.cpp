/*
 * Turns formula text into a tidy spelling and a whole-number mass, and stores both on a spectrum.
 * SetFormulaAndMion normalises the text first and weighs the normalised form, falling back on the
 * MW text when no mass comes out. NominalMass walks the formula once with a cursor that CountAt
 * moves past each count, and keeps one running sum per open group. A text it cannot read gives an
 * empty optional.
 */
#include "Formula.h"

#include <array>
#include <utility>

#include "Text.h"

namespace quorvel::spectrum {
namespace {

struct Element {
  std::string_view symbol;
  std::int64_t mass;  // of its most abundant isotope, in u
};

constexpr auto kElements = std::to_array<Element>({
    {"H", 1},    {"D", 2},    {"He", 4},   {"Li", 7},   {"B", 11},   {"C", 12},   {"N", 14},
    {"O", 16},   {"F", 19},   {"Ne", 20},  {"Na", 23},  {"Mg", 24},  {"Al", 27},  {"Si", 28},
    {"P", 31},   {"S", 32},   {"Cl", 35},  {"Ar", 40},  {"K", 39},   {"Ca", 40},  {"Ti", 48},
    {"Cr", 52},  {"Mn", 55},  {"Fe", 56},  {"Co", 59},  {"Ni", 58},  {"Cu", 63},  {"Zn", 64},
    {"Ga", 69},  {"Ge", 74},  {"As", 75},  {"Se", 80},  {"Br", 79},  {"Kr", 84},  {"Rb", 85},
    {"Sr", 88},  {"Zr", 90},  {"Mo", 98},  {"Ru", 102}, {"Rh", 103}, {"Pd", 106}, {"Ag", 107},
    {"Cd", 114}, {"Sn", 120}, {"Sb", 121}, {"Te", 130}, {"I", 127},  {"Xe", 132}, {"Cs", 133},
    {"Ba", 138}, {"Pt", 195}, {"Au", 197}, {"Hg", 202}, {"Tl", 205}, {"Pb", 208}, {"Bi", 209},
    {"U", 238},
});

// A count larger than this is no molecule's.
constexpr std::int64_t kLargestCount = 1000000;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}

// The mass of the element of symbol `first` and `second` (0 for a one-letter symbol).
std::optional<std::int64_t> MassOf(char first, char second) {
  for (const Element& element : kElements) {
    // The length is tested before `symbol[1]` is read, and a one-letter entry matches only when
    // `second` is 0, so "Co" is not taken for C.
    if (element.symbol[0] == first &&
        (element.symbol.size() == 1 ? second == 0 : element.symbol[1] == second)) {
      return element.mass;
    }
  }
  return std::nullopt;
}

// Reads the digits at `text[at]` on, skipping blanks before them; 1 where there are none.
std::optional<std::int64_t> CountAt(std::string_view text, std::size_t& at) {
  while (at < text.size() && text[at] == ' ') {
    ++at;
  }
  if (at >= text.size() || !IsDigit(text[at])) {
    return 1;
  }
  std::int64_t count = 0;
  while (at < text.size() && IsDigit(text[at])) {
    count = count * 10 + (text[at++] - '0');
    // Checked after each digit, so a long run of digits stops here before `count` can overflow.
    if (count > kLargestCount) {
      return std::nullopt;
    }
  }
  return count;
}

}  // namespace

std::string NormalFormula(std::string_view formula) {
  std::string normal;
  for (std::size_t i = 0; i < formula.size(); ++i) {
    const char c = formula[i];
    if (c == ' ' || c == '\t') {
      continue;
    }
    // A lone "1" after a symbol (the "C 3 H 8 O 1" style) says nothing.
    const bool afterSymbol = !normal.empty() && (IsUpper(normal.back()) || IsLower(normal.back()));
    // "C 12" keeps its 1 because a digit follows, and "C1H4" keeps its own because no blank
    // precedes it.
    const bool lone = i + 1 >= formula.size() || !IsDigit(formula[i + 1]);
    if (c == '1' && afterSymbol && lone && i > 0 && formula[i - 1] == ' ') {
      continue;
    }
    normal += c;
  }
  return normal;
}

std::optional<std::int64_t> NominalMass(std::string_view formula) {
  // Masses of the groups open at each depth.
  constexpr std::size_t kDeepest = 9;
  std::array<std::int64_t, kDeepest + 1> groups{};
  std::size_t depth = 0;
  std::size_t at = 0;
  bool any = false;
  while (at < formula.size()) {
    const char c = formula[at];
    if (c == ' ' || c == '\t') {
      ++at;
    } else if (c == '(' || c == '[') {
      // Refused once eight groups are open, which keeps the index inside `groups`.
      if (depth == kDeepest - 1) {
        return std::nullopt;
      }
      // A group closed earlier at this depth left its sum here, as in "(CH3)2(CH2)3".
      groups[++depth] = 0;
      ++at;
    } else if (c == ')' || c == ']') {
      if (depth == 0) {
        return std::nullopt;
      }
      ++at;
      const auto count = CountAt(formula, at);
      if (!count) {
        return std::nullopt;
      }
      // In "(CH3)4Si" the group holds 12 + 3 = 15 and adds 60 to the level outside, where Si makes
      // it 88.
      const std::int64_t group = groups[depth] * *count;
      groups[--depth] += group;
    } else if (IsUpper(c)) {
      const char second = at + 1 < formula.size() && IsLower(formula[at + 1]) ? formula[at + 1] : 0;
      const auto mass = MassOf(c, second);
      at += second != 0 ? 2 : 1;
      const auto count = CountAt(formula, at);
      if (!mass || !count) {
        return std::nullopt;
      }
      groups[depth] += *mass * *count;
      any = true;
    } else {
      return std::nullopt;
    }
    // Holding the sum to 1e9 at each step keeps the next product, at most 1e9 * 1e6 = 1e15, well
    // within 64 bits.
    if (groups[depth] > kLargestCount * 1000) {
      return std::nullopt;
    }
  }
  // Blank text, "()" and an unclosed "(CH3" end here with no mass.
  if (!any || depth != 0) {
    return std::nullopt;
  }
  return groups[0];
}

void SetFormulaAndMion(Spectrum& spectrum, std::string_view formula, std::string_view mw) {
  formula = Trimmed(formula);
  if (!formula.empty()) {
    spectrum.formula = NormalFormula(Utf8OrLatin1(formula));
    // A formula that cannot be weighed is still kept but clears `mion`, which lets the MW below
    // supply it.
    spectrum.mion = NominalMass(*spectrum.formula);
  }
  mw = Trimmed(mw);
  double value = 0;
  // TakeNumber moves `mw` past what it reads, so the second emptiness test refuses trailing text.
  // The upper bound keeps the cast in range.
  if (!spectrum.mion && !mw.empty() && mw.find_first_of(".,") == std::string_view::npos &&
      TakeNumber(mw, value) && mw.empty() && value > 0 && value < 1e9) {
    spectrum.mion = static_cast<std::int64_t>(value);
  }
}

}  // namespace quorvel::spectrum
