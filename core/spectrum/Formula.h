#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Spectrum.h"

namespace quorvel::spectrum {

// The formula as it is compared and shown: blanks dropped, and counts of 1 written out
// in the file's style dropped too.
//   "C 3 H 8 O 1" -> "C3H8O";  "C27H46O" -> "C27H46O"
std::string NormalFormula(std::string_view formula);

// The nominal mass of a molecular formula: each element counted at the whole mass of its
// most abundant isotope (C 12, H 1, N 14, O 16, Cl 35, Br 79, ...). Blanks between
// symbols and counts, and groups in parentheses with a count, are read. An element it
// does not know, a charge or anything else it cannot read gives no mass.
//   "C27H46O"      -> 386
//   "C 3 H 8 O 1"  -> 60
//   "(CH3)4Si"     -> 88
//   "C6H5Xx"       -> nothing
std::optional<std::int64_t> NominalMass(std::string_view formula);

// Sets the formula and nominal M+ of `spectrum` from the texts a file gives (blank where
// it gives none): the formula (UTF-8, else Latin-1) as NormalFormula writes it, M+ from
// it, else from an integral MW. "60.10" is an average MW, and no M+.
void SetFormulaAndMion(Spectrum& spectrum, std::string_view formula, std::string_view mw);

}  // namespace quorvel::spectrum
