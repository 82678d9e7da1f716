/*
 * Converts a transition's masses and charges into its peak position on either scan scale, and
 * turns a measured peak width into released energy once the beam width and the inputs have been
 * checked.
 */
#include "transition/Transition.h"

#include <cmath>

namespace quorvel {
namespace {

// The width that the release gives the peak, the beam's taken off in quadrature; nothing
// where the peak is no wider than the beam.
std::optional<double> OwnWidth(double width, double beam) {
  // The negated comparisons also turn away NaN, which fails every ordering test.
  if (!(width > 0) || !(beam >= 0) || !(width > beam)) {
    return std::nullopt;
  }
  return std::sqrt(width * width - beam * beam);
}

// Requiring m1 > m2 keeps the later divisor m1 - m2 above zero, and a finite m1 bounds m2 too.
bool Dissociates(double m1, double m2, Charges charges, double volts) {
  return m2 > 0 && m1 > m2 && charges.z1 > 0 && charges.z2 > 0 && volts > 0 && std::isfinite(m1) &&
         std::isfinite(volts);
}

}  // namespace

double ApparentMass(double m1, double m2, Charges charges) {
  const double product = m2 / charges.z2;
  return product * product / (m1 / charges.z1);
}

double EnergyRatio(double m1, double m2, Charges charges) {
  // Without the cast, 1 -> 2 would divide as integers and give 0 instead of 0.5.
  return (m2 / m1) * (static_cast<double>(charges.z1) / charges.z2);
}

std::optional<double> ReleaseFromMassWidth(double m1, double m2, Charges charges, double volts,
                                           double width, double beam) {
  const auto own = OwnWidth(width, beam);
  if (!own || !Dissociates(m1, m2, charges, volts)) {
    return std::nullopt;
  }
  // For example, 0.93 / 70.317 = 0.01323.
  const double relative = *own / ApparentMass(m1, m2, charges);
  return charges.z1 * m2 * volts * relative * relative / (16 * (m1 - m2));
}

std::optional<double> ReleaseFromEnergyWidth(double m1, double m2, Charges charges, double volts,
                                             double width, double beam) {
  const auto own = OwnWidth(width, beam);
  if (!own || !Dissociates(m1, m2, charges, volts)) {
    return std::nullopt;
  }
  const double z2 = charges.z2;
  // Equals the mass-width formula with relative = *own / EnergyRatio(m1, m2, charges), multiplied
  // out.
  return m1 * m1 * z2 * z2 * volts * *own * *own / (16 * charges.z1 * m2 * (m1 - m2));
}

}  // namespace quorvel
