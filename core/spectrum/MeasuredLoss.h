#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "chemistry/Formula.h"
#include "chemistry/LossFormulas.h"
#include "spectrum/Peaks.h"

namespace quorvel::spectrum {

// The loss field of a row M1 -> M2 (whole masses) from a spectrum's peaks: where the peaks
// at both masses carry a measured m/z (not a whole number), LossFormulaField of the
// formulas of `molecule` (all, where it is null) that fit the measured loss; else nothing.
std::optional<std::string> MeasuredLossField(const WholeMasses& masses, std::int64_t m1,
                                             std::int64_t m2, MassTolerance tolerance,
                                             const Composition* molecule);

}  // namespace quorvel::spectrum
