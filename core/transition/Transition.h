#pragma once

#include <optional>

namespace quorvel {

// The charges of a metastable transition: the precursor's z1 and the product's z2, in
// units of e.
struct Charges {
  int z1 = 1;
  int z2 = 1;
};

// Where the product of a transition formed before the magnet shows in a magnetic scan:
// the apparent m/z m* = (m2/z2)^2 / (m1/z1), for a precursor of mass m1 and a product of
// mass m2 (in u). For 1 -> 1 it is m2^2/m1; a charge separation (2 -> 1) puts a heavy
// fragment above the dication's m/z, and above M+ once m2 > m1/sqrt(2).
//   91, 65, 1 -> 1  -> 46.429 (toluene's loss of C2H2)
//   78, 63, 2 -> 1  -> 101.769 (benzene's C6H6++ -> C5H3+ + CH3+)
//   92, 92, 1 -> 2  -> 23 (charge stripping, at M/4);  92, 92, 2 -> 1 -> 184 (at 2M)
double ApparentMass(double m1, double m2, Charges charges);

// The same product on the electric-sector scale: E/E0 = (m2/m1)(z1/z2).
//   123, 93, 1 -> 1 -> 0.7561;  78, 63, 2 -> 1 -> 1.6154
double EnergyRatio(double m1, double m2, Charges charges);

// The kinetic energy released by a fragmentation m1 -> m2 + (m1 - m2), in eV, from the
// full width of its metastable peak at half height (T0.5), for an accelerating voltage
// `volts` (V), with the main beam's own width at the same place subtracted in quadrature
// (w = sqrt(width^2 - beam^2)). A magnetic scan measures `width` in u around m*, so the
// relative spread is r = w/m* and the release z1 * m2 * V * r^2 / (16 * (m1 - m2)); an
// energy scan measures it in units of E0, and the release is then
// m1^2 * z2^2 * V * w^2 / (16 * z1 * m2 * (m1 - m2)). Gives nothing when the peak is no
// wider than the beam (no release can be measured), when nothing dissociates (m2 >= m1)
// or when a value is not a positive number.
//   123 -> 93 at 8000 V, energy width 0.0100           -> 0.2711 eV
//   the same with a beam of 0.0020 E0 scaled to 0.00151 -> 0.2649 eV
//   123 -> 93 at 8000 V, mass width 0.9300 u at 70.317  -> 0.2711 eV
std::optional<double> ReleaseFromMassWidth(double m1, double m2, Charges charges, double volts,
                                           double width, double beam);
std::optional<double> ReleaseFromEnergyWidth(double m1, double m2, Charges charges, double volts,
                                             double width, double beam);

}  // namespace quorvel
