#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chemistry/Formula.h"

namespace quorvel::spectrum {

// One isotopologue transition of a precursor -> product + neutral: the heavy atoms the
// product keeps and those the neutral takes (kHeavyIsotopes' places and counts), the
// precursor's and the product's masses (nominal, and exact where the formulas' elements
// have exact masses here: the singly charged ions', an electron taken off), m* from
// each, and its height relative to the all-light transition.
struct PartnerTransition {
  std::vector<std::pair<std::size_t, std::int64_t>> kept;
  std::vector<std::pair<std::size_t, std::int64_t>> lost;
  std::int64_t m1 = 0;
  std::int64_t m2 = 0;
  double mstar = 0;
  std::optional<double> exact1;
  std::optional<double> exact2;
  std::optional<double> exactMstar;
  double height = 0;
};

// Every isotopologue transition of `precursor` -> `product` (the neutral is their
// difference; `product` must be part of `precursor`, see Holds) whose height is at least
// `least` of the all-light one, that one first, then by M1 and M2. Every isotopic form
// of the precursor fragments apart from the others, its atoms independent: for an element of heavy share p (abundance
// against the light isotope's), n_k atoms kept and n_l lost, h_k and h_l of them heavy,
// the height is C(n_k, h_k) C(n_l, h_l) p^(h_k + h_l), an element of two heavy isotopes
// by the multinomial, the elements multiplied; m* = M2^2 / M1 of the isotopologues'
// masses. What isotope effects do to the rates is not in the heights.
//   C6H4Cl2 -> C6H4Cl + Cl: 146 -> 111 at 84.390 (1), 148 -> 111 at 83.250 (37Cl lost,
//   0.320), 148 -> 113 at 86.277 (37Cl kept, 0.320), 150 -> 113 at 85.127 (0.102), and
//   the 13C partners of these above 1 %; from exact masses 146 -> 111 at 84.408
std::vector<PartnerTransition> IsotopePartners(const Composition& precursor,
                                               const Composition& product, double least);

// Heavy atoms as a formula of isotopes, "[13C]2[37Cl]"; "" for none.
std::string HeavyAtomsText(const std::vector<std::pair<std::size_t, std::int64_t>>& atoms);

}  // namespace quorvel::spectrum
