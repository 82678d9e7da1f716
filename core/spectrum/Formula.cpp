#include "Formula.h"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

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

std::optional<std::int64_t> MassOf(std::string_view symbol) {
  for (const Element& element : kElements) {
    if (element.symbol == symbol) {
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
  if (at >= text.size() || std::isdigit(static_cast<unsigned char>(text[at])) == 0) {
    return 1;
  }
  std::int64_t count = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
    count = count * 10 + (text[at++] - '0');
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
    const bool afterSymbol =
        !normal.empty() && std::isalpha(static_cast<unsigned char>(normal.back())) != 0;
    const bool lone =
        i + 1 >= formula.size() || std::isdigit(static_cast<unsigned char>(formula[i + 1])) == 0;
    if (c == '1' && afterSymbol && lone && i > 0 && formula[i - 1] == ' ') {
      continue;
    }
    normal += c;
  }
  return normal;
}

std::optional<std::int64_t> NominalMass(std::string_view formula) {
  // Masses of the groups open at each depth.
  std::vector<std::int64_t> groups{0};
  std::size_t at = 0;
  bool any = false;
  while (at < formula.size()) {
    const char c = formula[at];
    if (c == ' ' || c == '\t') {
      ++at;
    } else if (c == '(' || c == '[') {
      if (groups.size() > 8) {
        return std::nullopt;
      }
      groups.push_back(0);
      ++at;
    } else if (c == ')' || c == ']') {
      if (groups.size() < 2) {
        return std::nullopt;
      }
      ++at;
      const auto count = CountAt(formula, at);
      if (!count) {
        return std::nullopt;
      }
      const std::int64_t group = groups.back() * *count;
      groups.pop_back();
      groups.back() += group;
    } else if (std::isupper(static_cast<unsigned char>(c)) != 0) {
      std::size_t end = at + 1;
      if (end < formula.size() && std::islower(static_cast<unsigned char>(formula[end])) != 0) {
        ++end;
      }
      const auto mass = MassOf(formula.substr(at, end - at));
      at = end;
      const auto count = CountAt(formula, at);
      if (!mass || !count) {
        return std::nullopt;
      }
      groups.back() += *mass * *count;
      any = true;
    } else {
      return std::nullopt;
    }
    if (groups.back() > kLargestCount * 1000) {
      return std::nullopt;
    }
  }
  if (!any || groups.size() != 1) {
    return std::nullopt;
  }
  return groups.front();
}

void SetFormulaAndMion(Spectrum& spectrum, std::string_view formula, std::string_view mw) {
  formula = Trimmed(formula);
  if (!formula.empty()) {
    spectrum.formula = NormalFormula(Utf8OrLatin1(formula));
    spectrum.mion = NominalMass(*spectrum.formula);
  }
  mw = Trimmed(mw);
  double value = 0;
  if (!spectrum.mion && !mw.empty() && mw.find_first_of(".,") == std::string_view::npos &&
      TakeNumber(mw, value) && mw.empty() && value > 0 && value < 1e9) {
    spectrum.mion = static_cast<std::int64_t>(value);
  }
}

}  // namespace quorvel::spectrum
