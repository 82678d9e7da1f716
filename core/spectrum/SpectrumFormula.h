#pragma once

#include <string_view>

#include "spectrum/Spectrum.h"

namespace quorvel::spectrum {

// Sets the formula and nominal M+ of `spectrum` from the texts a file gives (blank where
// it gives none): the formula (UTF-8, else Latin-1) as NormalFormula writes it, M+ from
// it, else from an integral MW. "60.10" is an average MW, and no M+.
void SetFormulaAndMion(Spectrum& spectrum, std::string_view formula, std::string_view mw);

}  // namespace quorvel::spectrum
