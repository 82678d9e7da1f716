/*
 * Keeps a fixed table of nominal neutral losses and turns a loss into text. IdentitiesOf finds a
 * loss's rows by binary search, and RowLossHint builds a sentence from them for one M1 and M2.
 * LossField gives the bare formulas from strings joined once on first use. Both texts test
 * IsImplausibleLoss first, so its ranges take precedence over the table.
 */
#include "chemistry/NeutralLosses.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel {
namespace {

// The losses of the guide's table "What a loss may be", each identity with its sources.
// Left out: identities that only tandem-MS, ESI or APCI sources give (16 O and CH4, 17
// NH3, 46 HCOOH), and 37, 41, 91 and 128, which no source gives as a loss.
constexpr auto kTable = std::to_array<LossIdentity>({
    {1, "H", "H•", "hydrogen atom", "3 4 5 10 11 12 18"},
    {2, "H2", "H2", "hydrogen", "4 10 11"},
    {15, "CH3", "CH3•", "methyl radical", "1 3 4 5 8 9 11 19 20"},
    {17, "OH", "OH•", "hydroxyl radical", "3 4 6 11 13"},
    {18, "H2O", "H2O", "water", "1 2 3 4 5 14 16 20 23"},
    {19, "F", "F•", "fluorine atom", "1 2"},
    {20, "HF", "HF", "hydrogen fluoride", "2"},
    {26, "C2H2", "C2H2", "acetylene", "12"},
    {27, "HCN", "HCN", "hydrogen cyanide", "2 17 18"},
    {28, "C2H4", "C2H4", "ethene", "3 4 5 11 19"},
    {28, "CO", "CO", "carbon monoxide", "1 3 12 16 20"},
    {29, "C2H5", "C2H5•", "ethyl radical", "1 2 3 4 7"},
    {29, "CHO", "CHO•", "formyl radical", "1 2 3 12"},
    {30, "CH2O", "CH2O", "formaldehyde", "2"},
    {30, "NO", "NO", "nitric oxide", "2 6"},
    {31, "OCH3", "OCH3•", "methoxy radical", "3 7 15"},
    {32, "CH3OH", "CH3OH", "methanol", "15"},
    {33, "HS", "HS•", "sulfanyl radical", "2"},
    {33, "CH3 + H2O", "CH3• + H2O", "methyl radical, then water", "4"},
    {34, "H2S", "H2S", "hydrogen sulfide", "2"},
    {35, "Cl", "Cl•", "chlorine atom, 35Cl", "1"},
    {36, "HCl", "HCl", "hydrogen chloride, H35Cl", "3"},
    {38, "HCl", "HCl", "hydrogen chloride, H37Cl", "3"},
    {42, "CH2CO", "CH2CO", "ketene", "2"},
    {43, "C3H7", "C3H7•", "propyl radical", "2 3 4 7"},
    {43, "CH3CO", "CH3CO•", "acetyl radical", "2"},
    {43, "C2H3O", "C2H3O•", "vinyloxy radical", "3"},
    {44, "CO2", "CO2", "carbon dioxide", "14 16"},
    {44, "C2H4O", "C2H4O", "vinyl alcohol", "4"},
    {45, "COOH", "COOH•", "carboxyl radical", "2 3 4 6"},
    {45, "OC2H5", "OC2H5•", "ethoxy radical", "2 7"},
    {46, "NO2", "NO2", "nitrogen dioxide", "1 6 21"},
    {46, "H2O + C2H4", "H2O + C2H4", "water, then ethene", "3 4 16"},
    {56, "CO + CO", "CO + CO", "carbon monoxide twice", "16"},
    {57, "C4H9", "C4H9•", "butyl radical", "3 8"},
    {59, "C3H7O", "C3H7O•", "propoxy radical", "1"},
    {59, "COOCH3", "COOCH3•", "methoxycarbonyl radical", "1"},
    {59, "CH2COOH", "CH2COOH•", "carboxymethyl radical", "1"},
    {59, "OC3H7", "OC3H7•", "propoxy radical, from an ether", "3"},
    {60, "CH3COOH", "CH3COOH", "acetic acid", "16 23"},
    {77, "C6H5", "C6H5•", "phenyl radical", "1"},
    {79, "Br", "Br•", "bromine atom, 79Br", "3"},
    {81, "Br", "Br•", "bromine atom, 81Br", "3"},
    {102, "(CH3CO)2O", "(CH3CO)2O", "acetic anhydride", "23"},
    {127, "I", "I•", "iodine atom", "3 22"},
});
// IdentitiesOf searches by halving, so a row added out of order would make it miss entries; this
// stops the build instead. Rows of equal loss may stand in any order here, and that order is the
// one the hints and fields show.
static_assert(std::is_sorted(kTable.begin(), kTable.end(),
                             [](const LossIdentity& a, const LossIdentity& b) {
                               return a.loss < b.loss;
                             }));

// The rows' masses are at most 2^31 + 1; anything beyond has no hint.
constexpr std::int64_t kLargestMass = std::int64_t{1} << 32;

// The opening shared by the hints of RowLossHint, such as "386 → 371: loss of 15".
std::string Pair(std::int64_t m1, std::int64_t m2) {
  return std::to_string(m1) + " → " + std::to_string(m2) + ": loss of " + std::to_string(m1 - m2);
}

}  // namespace

std::span<const LossIdentity> LossTable() {
  return kTable;
}

// The comparison looks at the loss alone, so the probe's other members can stay empty. A loss of
// 28 gives the two neighbouring rows C2H4 and CO, and 41 gives an empty span. The span points into
// the constant table and stays valid for the whole run.
std::span<const LossIdentity> IdentitiesOf(std::int64_t loss) {
  const auto table = LossTable();
  const auto range = std::equal_range(
      table.begin(), table.end(), LossIdentity{loss, {}, {}, {}, {}},
      [](const LossIdentity& a, const LossIdentity& b) { return a.loss < b.loss; });
  return {range.first, range.second};
}

bool IsImplausibleLoss(std::int64_t loss) {
  return (loss >= 3 && loss <= 14) || (loss >= 21 && loss <= 24);
}

std::string RowLossHint(std::int64_t m1, std::int64_t m2, double mion) {
  // These bounds also keep m1 - m2 from overflowing, since both masses then lie between 0 and
  // kLargestMass. Equal masses pass and end with an empty hint, because the table has no loss of
  // 0.
  if (m1 < 0 || m2 < 0 || m1 > kLargestMass || m2 > m1) {
    return {};
  }
  const std::int64_t loss = m1 - m2;
  if (IsImplausibleLoss(loss)) {
    // A loss of 3 does occur, rarely, in primary alcohols (three hydrogen atoms in
    // turn), so it casts no doubt on the molecular ion.
    if (loss == 3) {
      return Pair(m1, m2) + ", unusual from a molecular ion except in primary alcohols";
    }
    // llround has no defined result for NaN or infinity, so isfinite must be tested first. The
    // mass is compared rounded: a mion of 386.3 matches an m1 of 386.
    const bool fromMolecularIon = std::isfinite(mion) && std::llround(mion) == m1;
    return Pair(m1, m2) + ", rarely seen from a molecular ion" +
           (fromMolecularIon ? ": " + std::to_string(m1) + " may not be the molecular ion" : "");
  }
  const auto identities = IdentitiesOf(loss);
  if (identities.empty()) {
    return {};
  }
  std::string hint = Pair(m1, m2) + ", ";
  for (const LossIdentity& identity : identities) {
    // The span is contiguous, so comparing addresses tells the first identity, which takes no " or
    // " before it.
    if (&identity != identities.data()) {
      hint += " or ";
    }
    hint.append(identity.shown);
    hint += " (";
    hint.append(identity.name);
    hint += ")";
  }
  return hint;
}

// The view returned refers to a literal or to a string in the static array, so callers may keep it
// without copying.
std::string_view LossField(std::int64_t loss) {
  if (IsImplausibleLoss(loss)) {
    return "unusual";
  }
  // The joined formulas of each loss, made once.
  static const std::array<std::string, 128> kFields = [] {
    // The index is the loss itself, and 128 places reach just to the table's largest loss, 127. A
    // row with a heavier loss would write past the end unless this size and the array type above
    // grow with it.
    std::array<std::string, 128> fields;
    for (const LossIdentity& identity : LossTable()) {
      std::string& field = fields[static_cast<std::size_t>(identity.loss)];
      // Rows arrive in table order, so place 33 first becomes "HS" and then "HS or CH3 + H2O".
      // Losses without a row keep an empty string.
      if (!field.empty()) {
        field += " or ";
      }
      field.append(identity.formula);
    }
    return fields;
  }();
  // The range is checked before the cast, as a negative loss would become a huge index.
  return loss >= 0 && loss < static_cast<std::int64_t>(kFields.size())
             ? std::string_view(kFields[static_cast<std::size_t>(loss)])
             : std::string_view();
}

}  // namespace quorvel
