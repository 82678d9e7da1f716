/*
 * Matches the mass difference of two measured peaks against the table of neutral losses and writes
 * the result as field text. LossFormulas picks table rows by whole mass, then keeps those close
 * enough in exact mass, and LossFormulaField formats that list. HeldLossField needs only the
 * nominal loss and filters by the molecule's atoms.
 */
#include "chemistry/LossFormulas.h"

#include <array>
#include <charconv>
#include <cmath>

#include "chemistry/NeutralLosses.h"
#include "io/Text.h"

namespace quorvel::spectrum {

std::optional<MassTolerance> ReadMassTolerance(std::string_view text) {
  MassTolerance tolerance;
  if (text.size() > 3 && text.substr(text.size() - 3) == "ppm") {
    tolerance.ppm = true;
    text.remove_suffix(3);
  }
  double value = 0;
  // Anything left after the number, as in "5mDa", is refused, and !(value >= 0) turns away NaN as
  // well as negatives.
  if (text.empty() || !TakeNumber(text, value) || !text.empty() || !(value >= 0)) {
    return std::nullopt;
  }
  tolerance.value = value;
  return tolerance;
}

std::vector<LossFormula> LossFormulas(double m1, double m2, MassTolerance tolerance,
                                      const Composition* molecule) {
  const double loss = m1 - m2;
  // Each peak's error in u, combined as independent errors are.
  const double e1 = tolerance.ppm ? tolerance.value * 1e-6 * m1 : tolerance.value / 1000;
  const double e2 = tolerance.ppm ? tolerance.value * 1e-6 * m2 : tolerance.value / 1000;
  // With 10 ppm, peaks at 105.0335 and 77.0386 have errors of 0.00105 and 0.00077 u, so 0.00130 u
  // is allowed.
  const double allowed = std::sqrt(e1 * e1 + e2 * e2);
  std::vector<LossFormula> fits;
  if (!std::isfinite(loss) || loss <= 0) {
    return fits;
  }
  // Only rows of the rounded loss are tried: 27.9949 rounds to 28, which brings up C2H4 and CO.
  for (const LossIdentity& identity : IdentitiesOf(std::llround(loss))) {
    const auto mass = MonoisotopicMass(identity.formula);
    const auto atoms = CompositionOf(identity.formula);
    if (!mass || !atoms || (molecule != nullptr && !Holds(*molecule, *atoms))) {
      continue;
    }
    if (std::fabs(loss - *mass) <= allowed) {
      fits.push_back(LossFormula{identity.formula, (loss - *mass) * 1000});
    }
  }
  return fits;
}

std::string HeldLossField(std::int64_t loss, const Composition* molecule) {
  if (molecule == nullptr || IsImplausibleLoss(loss)) {
    return std::string(LossField(loss));
  }
  std::string field;
  for (const LossIdentity& identity : IdentitiesOf(loss)) {
    const auto atoms = CompositionOf(identity.formula);
    if (atoms && Holds(*molecule, *atoms)) {
      field += (field.empty() ? "" : " or ") + std::string(identity.formula);
    }
  }
  return field;
}

std::string LossFormulaField(const std::vector<LossFormula>& formulas, MassTolerance tolerance) {
  if (formulas.empty()) {
    return "none within " + NumberText(tolerance.value) + (tolerance.ppm ? " ppm" : " mDa");
  }
  std::string field;
  for (const LossFormula& fit : formulas) {
    std::array<char, 32> delta{};
    // A delta of -0.01 rounds to negative zero, which would print as "-0.0"; the comparison with 0
    // below swaps in a plain 0.0.
    const double shown = std::round(fit.delta * 10) / 10;
    const auto end = std::to_chars(delta.data(), delta.data() + delta.size(),
                                   shown == 0 ? 0.0 : shown, std::chars_format::fixed, 1)
                         .ptr;
    if (!field.empty()) {
      field += " or ";
    }
    field += std::string(fit.formula) + " (" + std::string(delta.data(), end) + " mDa)";
  }
  return field;
}

}  // namespace quorvel::spectrum
