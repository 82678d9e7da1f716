#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::spectrum {

// The formula as it is compared and shown: blanks dropped, and counts of 1 written out
// in the file's style dropped too.
//   "C 3 H 8 O 1" -> "C3H8O";  "C27H46O" -> "C27H46O"
std::string NormalFormula(std::string_view formula);

// The nominal mass of a molecular formula: each element counted at the whole mass of its
// most abundant isotope (C 12, H 1, N 14, O 16, Cl 35, Br 79, ...). Blanks between
// symbols and counts, and groups in parentheses with a count, are read, and an ion's
// formula is read without its charge (WithoutCharge). An element it does not know or
// anything else it cannot read gives no mass.
//   "C27H46O"      -> 386
//   "C 3 H 8 O 1"  -> 60
//   "(CH3)4Si"     -> 88
//   "C6H5Xx"       -> nothing
std::optional<std::int64_t> NominalMass(std::string_view formula);

// The elements a formula may hold.
inline constexpr std::size_t kElementCount = 57;

// How many atoms of each element a formula holds, by the element's place in the table
// of elements.
using Composition = std::array<std::int64_t, kElementCount>;

// A formula written as an ion without its charge: a trailing "+", "-", "2+" or "+2"
// (with a radical's "*" or "\u2022" after it) that follows a bracket or stands right after
// a symbol or count, and the brackets round the rest. The formulas CompositionOf,
// NominalMass and MonoisotopicMass read are taken so: an ion's formula gives the ion's
// atoms and mass, as MassBank's CH$FORMULA writes one.
//   "[C30H63N2O]+" -> "C30H63N2O";  "C7H7+" -> "C7H7";  "[C6H6]2+" -> "C6H6"
//   "CH3 + H2O" -> unchanged (a sum);  "C2H6O" -> unchanged
std::string_view WithoutCharge(std::string_view formula);

// The atoms of a formula, read as NominalMass reads it; the parts of a sum joined by
// "+" ("CH3 + H2O", as the table of losses writes two-step losses) add up. Nothing for a
// formula NominalMass gives no mass.
std::optional<Composition> CompositionOf(std::string_view formula);

// The monoisotopic mass of a formula in u: each atom at the mass of its most abundant
// isotope (H 1.007825031898, C 12, N 14.00307400425, O 15.99491461926, ...: AME2020).
// Of the elements only H, C, N, O, F, Si, P, S, Cl, Br and I are kept: a formula with
// another gives nothing, as does one NominalMass cannot read. No electron is taken off:
// it cancels in the loss between two ions of one charge.
//   "CO"   -> 27.994914619;  "C2H4" -> 28.031300128;  "N2" -> 28.006148009
std::optional<double> MonoisotopicMass(std::string_view formula);

// The nominal and the monoisotopic mass of a composition, as NominalMass and
// MonoisotopicMass count them (nothing where an element has no exact mass here).
std::int64_t NominalMassOf(const Composition& atoms);
std::optional<double> MonoisotopicMassOf(const Composition& atoms);

// The place of the element of `symbol` ("C", "Cl") in a Composition, or nothing.
std::optional<std::size_t> ElementPlace(std::string_view symbol);

// Whether `whole` holds every atom of `part`: a loss is possible only where the
// molecule holds it (a compound without N loses no HCN).
bool Holds(const Composition& whole, const Composition& part);

}  // namespace quorvel::spectrum
