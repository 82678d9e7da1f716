/*
 * Fills in a spectrum's formula and nominal M+, letting the formula's mass win over the stated
 * weight.
 */
#include "spectrum/SpectrumFormula.h"

#include "chemistry/Formula.h"
#include "io/Text.h"

namespace quorvel::spectrum {

void SetFormulaAndMion(Spectrum& spectrum, std::string_view formula, std::string_view mw) {
  formula = Trimmed(formula);
  if (!formula.empty()) {
    spectrum.formula = NormalFormula(Utf8OrLatin1(formula));
    spectrum.mion = NominalMass(*spectrum.formula);
  }
  mw = Trimmed(mw);
  double value = 0;
  // TakeNumber consumes what it reads, so the second emptiness test rejects trailing text; the
  // upper bound keeps the cast in range.
  if (!spectrum.mion && !mw.empty() && mw.find_first_of(".,") == std::string_view::npos &&
      TakeNumber(mw, value) && mw.empty() && value > 0 && value < 1e9) {
    spectrum.mion = static_cast<std::int64_t>(value);
  }
}

}  // namespace quorvel::spectrum
