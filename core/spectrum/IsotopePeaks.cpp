#include "spectrum/IsotopePeaks.h"

#include <array>
#include <string_view>

#include "chemistry/Isotopes.h"

namespace quorvel::spectrum {
namespace {

// How many atoms of `element` a composition holds.
std::int64_t AtomsOf(const Composition& atoms, std::string_view element) {
  const auto one = CompositionOf(element);
  for (std::size_t i = 0; one && i < kElementCount; ++i) {
    if ((*one)[i] != 0) {
      return atoms[i];
    }
  }
  return 0;
}

// A share against the light isotope: p / (1 - p).
constexpr double Share(double abundance) {
  return abundance / (1 - abundance);
}

}  // namespace

IsotopeShares IsotopeSharesOf(const Composition& atoms) {
  IsotopeShares shares;
  for (const HeavyIsotope& heavy : kHeavyIsotopes) {
    if (heavy.element == "H") {
      continue;  // 2H adds about 0.0001 a hydrogen atom: below what these peaks tell
    }
    const double share =
        static_cast<double>(AtomsOf(atoms, heavy.element)) * Share(heavy.abundance);
    (heavy.step == 1 ? shares.plusOne : shares.plusTwo) += share;
  }
  const auto carbons = static_cast<double>(AtomsOf(atoms, "C"));
  const double c13 = Share(kHeavyIsotopes[0].abundance);
  shares.plusTwo += carbons * (carbons - 1) / 2 * c13 * c13;
  return shares;
}

bool IsIsotopePeak(const Spectrum& spectrum, const WholeMasses& masses, std::int64_t heavier,
                   std::int64_t mass) {
  const auto high = masses.Percent(heavier);
  const auto low = masses.Percent(mass);
  const std::int64_t step = heavier - mass;
  if (!high || !low || !(*high < *low) || (step != 1 && step != 2)) {
    return false;
  }
  if (spectrum.formula && spectrum.mion == mass) {
    if (const auto atoms = CompositionOf(*spectrum.formula)) {
      const IsotopeShares shares = IsotopeSharesOf(*atoms);
      return *high <= 1.5 * (step == 1 ? shares.plusOne : shares.plusTwo) * *low;
    }
  }
  // The whole carbon atoms the mass could hold: its twelfths, rounded down.
  const std::int64_t carbons = mass / 12;
  return step == 1 &&
         *high <= static_cast<double>(carbons) * Share(kHeavyIsotopes[0].abundance) * *low;
}

}  // namespace quorvel::spectrum
