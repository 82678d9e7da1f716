/*
 * Gives a loss formula field only when both peaks have fractional m/z values, since whole ones are
 * too coarse to choose formulas by.
 */
#include "spectrum/MeasuredLoss.h"

#include <cmath>

namespace quorvel::spectrum {

std::optional<std::string> MeasuredLossField(const WholeMasses& masses, std::int64_t m1,
                                             std::int64_t m2, MassTolerance tolerance,
                                             const Composition* molecule) {
  const auto mz1 = masses.MeasuredMz(m1);
  const auto mz2 = masses.MeasuredMz(m2);
  // 43.0184 counts as measured; 43.0 does not, nor does a missing m/z.
  const auto measured = [](std::optional<double> mz) { return mz && *mz != std::nearbyint(*mz); };
  if (!measured(mz1) || !measured(mz2)) {
    return std::nullopt;
  }
  return LossFormulaField(LossFormulas(*mz1, *mz2, tolerance, molecule), tolerance);
}

}  // namespace quorvel::spectrum
