#include "chemistry/Formula.h"

#include <array>
#include <utility>

#include "io/Text.h"

namespace quorvel::spectrum {
namespace {

struct Element {
  std::string_view symbol;
  std::int64_t mass;  // of its most abundant isotope, in u
  double exact;       // that isotope's mass in u (AME2020), 0 where it is not kept here
};

constexpr auto kElements = std::to_array<Element>({
    {"H", 1, 1.007825031898},
    {"D", 2, 0},
    {"He", 4, 0},
    {"Li", 7, 0},
    {"B", 11, 0},
    {"C", 12, 12.0},
    {"N", 14, 14.00307400425},
    {"O", 16, 15.99491461926},
    {"F", 19, 18.99840316207},
    {"Ne", 20, 0},
    {"Na", 23, 0},
    {"Mg", 24, 0},
    {"Al", 27, 0},
    {"Si", 28, 27.97692653442},
    {"P", 31, 30.97376199768},
    {"S", 32, 31.9720711735},
    {"Cl", 35, 34.968852694},
    {"Ar", 40, 0},
    {"K", 39, 0},
    {"Ca", 40, 0},
    {"Ti", 48, 0},
    {"Cr", 52, 0},
    {"Mn", 55, 0},
    {"Fe", 56, 0},
    {"Co", 59, 0},
    {"Ni", 58, 0},
    {"Cu", 63, 0},
    {"Zn", 64, 0},
    {"Ga", 69, 0},
    {"Ge", 74, 0},
    {"As", 75, 0},
    {"Se", 80, 0},
    {"Br", 79, 78.9183376},
    {"Kr", 84, 0},
    {"Rb", 85, 0},
    {"Sr", 88, 0},
    {"Zr", 90, 0},
    {"Mo", 98, 0},
    {"Ru", 102, 0},
    {"Rh", 103, 0},
    {"Pd", 106, 0},
    {"Ag", 107, 0},
    {"Cd", 114, 0},
    {"Sn", 120, 0},
    {"Sb", 121, 0},
    {"Te", 130, 0},
    {"I", 127, 126.9044726},
    {"Xe", 132, 0},
    {"Cs", 133, 0},
    {"Ba", 138, 0},
    {"Pt", 195, 0},
    {"Au", 197, 0},
    {"Hg", 202, 0},
    {"Tl", 205, 0},
    {"Pb", 208, 0},
    {"Bi", 209, 0},
    {"U", 238, 0},
});
static_assert(kElements.size() == kElementCount);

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

// Where a symbol's place stands in kElementPlaces: its first letter's (upper case) times
// 27, plus 0 for a one-letter symbol or 1 + its second letter's (lower case).
constexpr std::size_t SymbolKey(char first, char second) {
  return static_cast<std::size_t>(first - 'A') * 27 +
         (second == 0 ? 0 : 1 + static_cast<std::size_t>(second - 'a'));
}

// The place in kElements of each symbol, by SymbolKey; -1 where there is no such element.
// A formula names an element for each of its symbols, and a library has hundreds of
// thousands of formulas.
constexpr auto kElementPlaces = [] {
  std::array<std::int8_t, std::size_t{26} * 27> places{};
  places.fill(-1);
  for (std::size_t i = 0; i < kElements.size(); ++i) {
    const std::string_view symbol = kElements[i].symbol;
    places[SymbolKey(symbol[0], symbol.size() == 1 ? 0 : symbol[1])] = static_cast<std::int8_t>(i);
  }
  return places;
}();

// The place in kElements of the element of symbol `first` (an upper-case letter) and
// `second` (0 for a one-letter symbol, else a lower-case letter), or nothing.
std::optional<std::size_t> ElementOf(char first, char second) {
  const std::int8_t place = kElementPlaces[SymbolKey(first, second)];
  if (place < 0) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(place);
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
    const bool lone = i + 1 >= formula.size() || !IsDigit(formula[i + 1]);
    if (c == '1' && afterSymbol && lone && i > 0 && formula[i - 1] == ' ') {
      continue;
    }
    normal += c;
  }
  return normal;
}

std::string_view WithoutCharge(std::string_view formula) {
  std::string_view text = Trimmed(formula);
  std::size_t end = text.size();
  // A radical's dot after the charge: "+*", "+\u2022".
  if (end > 0 && text[end - 1] == '*') {
    --end;
  } else if (end >= 3 && text.substr(end - 3) == "\u2022") {
    end -= 3;
  }
  // Digits on either side of one sign: "+", "2+", "+2", "-".
  std::size_t at = end;
  while (at > 0 && IsDigit(text[at - 1])) {
    --at;
  }
  const bool digitsAfter = at != end;
  if (at == 0 || (text[at - 1] != '+' && text[at - 1] != '-')) {
    return formula;
  }
  --at;
  // Digits before the sign are the charge's only after a bracket ("[C6H6]2+"); in
  // "C7H7+" they are a count.
  std::size_t digits = at;
  while (digits > 0 && IsDigit(text[digits - 1])) {
    --digits;
  }
  if (!digitsAfter && digits < at && digits > 0 && text[digits - 1] == ']') {
    at = digits;
  }
  // The charge follows a bracket, or a symbol or count with no blank before the sign.
  if (at == 0 || text[at - 1] == ' ' || text[at - 1] == '+' || text[at - 1] == '-') {
    return formula;
  }
  std::string_view rest = text.substr(0, at);
  if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') {
    rest = rest.substr(1, rest.size() - 2);
  }
  return rest;
}

std::optional<Composition> CompositionOf(std::string_view formula) {
  formula = WithoutCharge(formula);
  // The counts of the groups open at each depth.
  constexpr std::size_t kDeepest = 9;
  // Each is emptied as it opens: only the outermost is at once.
  std::array<Composition, kDeepest + 1> groups;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  groups[0] = Composition{};
  std::size_t depth = 0;
  std::size_t at = 0;
  bool any = false;
  while (at < formula.size()) {
    const char c = formula[at];
    // Blanks are skipped, and so is the "+" between the parts of a sum ("CH3 + H2O"),
    // whose atoms add up.
    if (c == ' ' || c == '\t' || (c == '+' && depth == 0 && any)) {
      ++at;
    } else if (c == '(' || c == '[') {
      if (depth == kDeepest - 1) {
        return std::nullopt;
      }
      groups[++depth] = Composition{};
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
      --depth;
      for (std::size_t i = 0; i < kElementCount; ++i) {
        groups[depth][i] += groups[depth + 1][i] * *count;
        if (groups[depth][i] > kLargestCount * 1000) {
          return std::nullopt;
        }
      }
    } else if (IsUpper(c)) {
      const char second = at + 1 < formula.size() && IsLower(formula[at + 1]) ? formula[at + 1] : 0;
      const auto element = ElementOf(c, second);
      at += second != 0 ? 2 : 1;
      const auto count = CountAt(formula, at);
      if (!element || !count) {
        return std::nullopt;
      }
      groups[depth][*element] += *count;
      if (groups[depth][*element] > kLargestCount * 1000) {
        return std::nullopt;
      }
      any = true;
    } else {
      return std::nullopt;
    }
  }
  if (!any || depth != 0 || (!formula.empty() && Trimmed(formula).back() == '+')) {
    return std::nullopt;
  }
  return groups[0];
}

std::int64_t NominalMassOf(const Composition& atoms) {
  std::int64_t mass = 0;
  for (std::size_t i = 0; i < kElementCount; ++i) {
    mass += atoms[i] * kElements[i].mass;
  }
  return mass;
}

std::optional<double> MonoisotopicMassOf(const Composition& atoms) {
  double mass = 0;
  for (std::size_t i = 0; i < kElementCount; ++i) {
    if (atoms[i] != 0 && kElements[i].exact == 0) {
      return std::nullopt;
    }
    mass += static_cast<double>(atoms[i]) * kElements[i].exact;
  }
  return mass;
}

std::optional<std::size_t> ElementPlace(std::string_view symbol) {
  if (symbol.empty() || symbol.size() > 2 || !IsUpper(symbol[0]) ||
      (symbol.size() == 2 && !IsLower(symbol[1]))) {
    return std::nullopt;
  }
  return ElementOf(symbol[0], symbol.size() == 2 ? symbol[1] : 0);
}

std::optional<std::int64_t> NominalMass(std::string_view formula) {
  // Most formulas are symbols and counts alone ("C8H10N4O2"), and a library holds
  // hundreds of thousands: their mass is summed as they are read. Such a formula of no
  // more than kPlain bytes holds too few atoms to reach CompositionOf's limits, which the
  // others are read against.
  constexpr std::size_t kPlain = 64;
  if (!formula.empty() && formula.size() <= kPlain && IsUpper(formula[0])) {
    std::int64_t mass = 0;
    std::size_t at = 0;
    bool plain = true;
    while (plain && at < formula.size() && IsUpper(formula[at])) {
      const char second = at + 1 < formula.size() && IsLower(formula[at + 1]) ? formula[at + 1] : 0;
      const auto element = ElementOf(formula[at], second);
      at += second != 0 ? 2 : 1;
      // No such element, or a blank before a count: the general way reads it.
      plain = element.has_value() && !(at < formula.size() && formula[at] == ' ');
      const auto count = plain ? CountAt(formula, at) : std::nullopt;
      plain = plain && count.has_value();
      if (plain) {
        mass += *count * kElements[*element].mass;
      }
    }
    if (plain && at == formula.size()) {
      return mass;
    }
  }
  const auto composition = CompositionOf(formula);
  if (!composition) {
    return std::nullopt;
  }
  return NominalMassOf(*composition);
}

std::optional<double> MonoisotopicMass(std::string_view formula) {
  const auto composition = CompositionOf(formula);
  if (!composition) {
    return std::nullopt;
  }
  return MonoisotopicMassOf(*composition);
}

bool Holds(const Composition& whole, const Composition& part) {
  for (std::size_t i = 0; i < kElementCount; ++i) {
    if (part[i] > whole[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace quorvel::spectrum
