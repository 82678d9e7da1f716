#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorvel {

// What a nominal neutral loss M1 - M2 may be, from published electron-ionisation (EI)
// sources. Each identity keeps the sources it was read in, by their numbers in the
// guide's source list. Masses are nominal (whole) masses in u.
struct LossIdentity {
  std::int64_t loss;
  std::string_view formula;  // ASCII, as quorvel-calc writes it: "CH3", "CH3 + H2O"
  std::string_view shown;    // as the window shows it, radicals marked: "CH3•"
  std::string_view name;     // "methyl radical"
  std::string_view sources;  // "1 3 4": S1, S3 and S4 of the guide
};

// Every identity of the table, ascending by loss; the identities of one loss stand in
// the order the sources give them, the most often listed first.
std::span<const LossIdentity> LossTable();

// The identities of `loss`, empty where the table has none.
std::span<const LossIdentity> IdentitiesOf(std::int64_t loss);

// Whether a loss from a molecular ion is one that EI spectra rarely or never show:
// 3 to 14 and 21 to 24.
bool IsImplausibleLoss(std::int64_t loss);

// The hint for a row M1 -> M2 of a calculation with the molecular-ion mass `mion`: the
// identities of its loss, or the warning of the implausible range (stronger where M1 is
// the whole mass of M+, which then may not be the molecular ion), or "" for a loss the
// table lacks, a negative loss or masses beyond a 32-bit integer. UTF-8.
//   (386, 371, 386) -> "386 → 371: loss of 15, CH3• (methyl radical)"
//   (384, 356, 386) -> "384 → 356: loss of 28, C2H4 (ethene) or CO (carbon monoxide)"
//   (386, 372, 386) -> "386 → 372: loss of 14, rarely seen from a molecular ion:
//                       386 may not be the molecular ion"  (one line)
//   (384, 370, 386) -> "384 → 370: loss of 14, rarely seen from a molecular ion"
//   (400, 350, 386) -> ""
std::string RowLossHint(std::int64_t m1, std::int64_t m2, double mion);

// The loss field of quorvel-calc --losses: the formulas joined by " or ", "unusual" in
// the implausible range, "" otherwise. ASCII.
//   28 -> "C2H4 or CO";  33 -> "HS or CH3 + H2O";  14 -> "unusual";  41 -> ""
std::string_view LossField(std::int64_t loss);

}  // namespace quorvel
