#pragma once

#include <cstdint>
#include <optional>

#include "chemistry/Formula.h"
#include "spectrum/Peaks.h"
#include "spectrum/Spectrum.h"

namespace quorvel::spectrum {

// The heights of the M+1 and M+2 peaks of an ion of formula `atoms` relative to its
// all-light peak, to first order in each element's heavy isotope (and the second order
// of 13C for M+2): 13C 0.0107, 15N 0.00364, 18O 0.00205, 29Si 0.0468, 30Si 0.0310,
// 34S 0.0425, 37Cl 0.2424, 81Br 0.4931 (NIST isotopic compositions), each as its share
// against the light isotope.
//   C27H46O -> M+1 0.294, M+2 0.044
struct IsotopeShares {
  double plusOne = 0;
  double plusTwo = 0;
};
IsotopeShares IsotopeSharesOf(const Composition& atoms);

// Whether the peak at the whole mass `heavier`, one or two above `mass`, is taken for an
// isotope peak of the ion at `mass` rather than for an ion of its own, so that the pair
// heavier -> mass is no fragmentation. It is weaker than the peak at `mass`, and:
// - where `mass` is the molecular ion of the spectrum's formula, no stronger than half as
//   much again as the formula's M+1 or M+2 share of it;
// - elsewhere, one above it and no stronger than the 13C share of as many carbon atoms as
//   the mass could hold (mass / 12). An M+2 peak of a fragment is not judged (chlorine
//   and bromine make it anything up to as strong as the ion).
//   cholesterol 387 (31 %) over 386 (100 %) -> an isotope peak;  78 over 77 -> none
bool IsIsotopePeak(const Spectrum& spectrum, const WholeMasses& masses, std::int64_t heavier,
                   std::int64_t mass);

}  // namespace quorvel::spectrum
