#pragma once

#include <array>
#include <string_view>

namespace quorvel::spectrum {

// A heavy isotope of an element: the element's symbol, the isotope's name, how many u
// (nominal) and how many u exactly (AME2020 atomic masses) it is heavier than the
// element's most abundant isotope, and its abundance among the element's atoms (NIST
// isotopic compositions). An element with two heavy isotopes (Si) has two entries, one
// after the other.
struct HeavyIsotope {
  std::string_view element;
  std::string_view name;
  int step;
  double shift;
  double abundance;
};
inline constexpr std::array<HeavyIsotope, 9> kHeavyIsotopes = {{
    {"C", "13C", 1, 1.00335483507, 0.0107},
    {"H", "2H", 1, 1.00627674622, 0.000115},
    {"N", "15N", 1, 0.99703489445, 0.00364},
    {"O", "18O", 2, 2.00424499329, 0.00205},
    {"Si", "29Si", 1, 0.99956813025, 0.0468},
    {"Si", "30Si", 2, 1.99684360135, 0.0310},
    {"S", "34S", 2, 1.9957958296, 0.0425},
    {"Cl", "37Cl", 2, 1.99704992, 0.2424},
    {"Br", "81Br", 2, 1.9979521, 0.4931},
}};

}  // namespace quorvel::spectrum
