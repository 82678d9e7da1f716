#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chemistry/Formula.h"

namespace quorvel::spectrum {

// How far a measured m/z may lie from the truth: in mDa, or in ppm of the m/z.
struct MassTolerance {
  double value = 5;
  bool ppm = false;
};

// Reads a tolerance as quorvel-calc takes it: "5" (mDa) or "10ppm"; nothing for a
// negative or empty value or another unit.
//   "5" -> 5 mDa;  "10ppm" -> 10 ppm;  "-1" -> nothing;  "5mDa" -> nothing
std::optional<MassTolerance> ReadMassTolerance(std::string_view text);

// A formula of the table of losses that fits a measured loss: `delta` is the measured
// loss less the formula's monoisotopic mass, in mDa.
struct LossFormula {
  std::string_view formula;
  double delta = 0;
};

// The formulas of the table of neutral losses for the whole mass of the loss between
// two peaks measured at `m1` and `m2` (m/z of singly charged ions) that lie within the
// two peaks' errors combined: sqrt(2) times `tolerance` in mDa, or the root of the sum
// of the squares of each peak's ppm of its m/z. With `molecule` (the spectrum's
// molecular formula), a formula it does not hold is left out. In the table's order.
//   105.0335, 77.0386 (C7H5O+, C6H5+), 5 mDa -> CO (-0.0 mDa); C2H4 is 36.4 mDa off
std::vector<LossFormula> LossFormulas(double m1, double m2, MassTolerance tolerance,
                                      const Composition* molecule = nullptr);

// LossField(loss) with the formulas `molecule` does not hold left out: the others joined
// by " or ", "unusual" where LossField says so, "" where none is left. Without a molecule
// it is LossField(loss).
//   28 of C7H6O -> "C2H4 or CO";  27 of C6H6 -> "" (no HCN without N)
std::string HeldLossField(std::int64_t loss, const Composition* molecule);

// The loss field of a row with measured masses: "CO (-0.4 mDa)", several joined by
// " or ", and "none within 5 mDa" (or "none within 10 ppm") where none fits.
std::string LossFormulaField(const std::vector<LossFormula>& formulas, MassTolerance tolerance);

}  // namespace quorvel::spectrum
