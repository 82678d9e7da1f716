#include "chemistry/IsotopePartners.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "chemistry/Isotopes.h"
#include "transition/Transition.h"

namespace quorvel::spectrum {
namespace {

// The ways one element's heavy atoms may stand in an isotopologue transition: how many
// of each of its heavy isotopes the product keeps and the neutral takes, and the factor
// this gives the height.
struct Way {
  std::array<std::int64_t, 2> kept{};
  std::array<std::int64_t, 2> lost{};
  double factor = 1;
};

// An element of the table: its heavy isotopes' places in kHeavyIsotopes (one or two)
// and their shares against the light isotope.
struct Element {
  std::size_t place = 0;  // in a Composition
  std::vector<std::size_t> heavy;
  std::vector<double> shares;
};

std::vector<Element> ElementsOfTable() {
  std::vector<Element> elements;
  for (std::size_t i = 0; i < kHeavyIsotopes.size(); ++i) {
    const HeavyIsotope& isotope = kHeavyIsotopes[i];
    if (elements.empty() ||
        kHeavyIsotopes[elements.back().heavy.front()].element != isotope.element) {
      elements.push_back(Element{*ElementPlace(isotope.element), {}, {}});
    }
    elements.back().heavy.push_back(i);
  }
  for (Element& element : elements) {
    double light = 1;
    for (const std::size_t i : element.heavy) {
      light -= kHeavyIsotopes[i].abundance;
    }
    for (const std::size_t i : element.heavy) {
      element.shares.push_back(kHeavyIsotopes[i].abundance / light);
    }
  }
  return elements;
}

// ln of n! / (a! b! (n - a - b)!).
double LogMultinomial(std::int64_t n, std::int64_t a, std::int64_t b) {
  const auto lf = [](std::int64_t k) { return std::lgamma(static_cast<double>(k) + 1); };
  return lf(n) - lf(a) - lf(b) - lf(n - a - b);
}

// The ways of `n` atoms of `element`: each count of heavy atoms of each isotope, with
// ln of its factor; those below `floor` (ln) are left out.
std::vector<std::pair<std::array<std::int64_t, 2>, double>> AtomWays(const Element& element,
                                                                     std::int64_t n, double floor) {
  std::vector<std::pair<std::array<std::int64_t, 2>, double>> ways;
  const double first = std::log(element.shares[0]);
  const double second = element.shares.size() > 1 ? std::log(element.shares[1]) : 0;
  const std::int64_t most2 = element.shares.size() > 1 ? n : 0;
  for (std::int64_t b = 0; b <= most2; ++b) {
    for (std::int64_t a = 0; a + b <= n; ++a) {
      const double factor = LogMultinomial(n, a, b) + static_cast<double>(a) * first +
                            static_cast<double>(b) * second;
      if (factor >= floor) {
        ways.push_back({{a, b}, factor});
      }
    }
  }
  return ways;
}

}  // namespace

std::vector<PartnerTransition> IsotopePartners(const Composition& precursor,
                                               const Composition& product, double least) {
  static const std::vector<Element> elements = ElementsOfTable();
  const double floor = std::log(std::max(least, 1e-300));
  // Each element's ways, kept and lost together, and the largest factor of each.
  std::vector<std::vector<Way>> waysOf;
  std::vector<double> largest;
  for (const Element& element : elements) {
    const std::int64_t kept = product[element.place];
    const std::int64_t lost = precursor[element.place] - product[element.place];
    if (kept == 0 && lost == 0) {
      continue;
    }
    std::vector<Way> ways;
    for (const auto& [k, kf] : AtomWays(element, kept, floor)) {
      for (const auto& [l, lf] : AtomWays(element, lost, floor - kf)) {
        if (kf + lf >= floor) {
          ways.push_back(Way{k, l, kf + lf});
        }
      }
    }
    double best = -INFINITY;
    for (const Way& way : ways) {
      best = std::max(best, way.factor);
    }
    waysOf.push_back(std::move(ways));
    largest.push_back(best);
  }
  // The elements' ways combined, an element at a time, as long as what the elements
  // still to come can add at most keeps the height at `least` or above.
  std::vector<double> rest(waysOf.size() + 1, 0);
  for (std::size_t e = waysOf.size(); e-- > 0;) {
    rest[e] = rest[e + 1] + largest[e];
  }
  std::vector<std::size_t> present;
  for (const Element& element : elements) {
    if (product[element.place] != 0 || precursor[element.place] != product[element.place]) {
      present.push_back(&element - elements.data());
    }
  }
  const std::int64_t light1 = NominalMassOf(precursor);
  const std::int64_t light2 = NominalMassOf(product);
  // The ions' exact masses: the atoms' less an electron each (singly charged cations).
  constexpr double kElectron = 0.000548579909;  // u (CODATA 2018)
  auto exact1 = MonoisotopicMassOf(precursor);
  auto exact2 = MonoisotopicMassOf(product);
  if (exact1 && exact2) {
    *exact1 -= kElectron;
    *exact2 -= kElectron;
  }
  std::vector<PartnerTransition> partners;
  std::vector<const Way*> chosen(waysOf.size(), nullptr);
  const auto combine = [&](const auto& self, std::size_t e, double factor) -> void {
    if (e == waysOf.size()) {
      PartnerTransition partner;
      partner.m1 = light1;
      partner.m2 = light2;
      double shift1 = 0;
      double shift2 = 0;
      for (std::size_t i = 0; i < chosen.size(); ++i) {
        const Element& element = elements[present[i]];
        for (std::size_t j = 0; j < element.heavy.size(); ++j) {
          const HeavyIsotope& isotope = kHeavyIsotopes[element.heavy[j]];
          const std::int64_t kept = chosen[i]->kept[j];
          const std::int64_t lost = chosen[i]->lost[j];
          partner.m1 += (kept + lost) * isotope.step;
          partner.m2 += kept * isotope.step;
          shift1 += static_cast<double>(kept + lost) * isotope.shift;
          shift2 += static_cast<double>(kept) * isotope.shift;
          if (kept != 0) {
            partner.kept.emplace_back(element.heavy[j], kept);
          }
          if (lost != 0) {
            partner.lost.emplace_back(element.heavy[j], lost);
          }
        }
      }
      partner.mstar =
          ApparentMass(static_cast<double>(partner.m1), static_cast<double>(partner.m2), {1, 1});
      if (exact1 && exact2) {
        partner.exact1 = *exact1 + shift1;
        partner.exact2 = *exact2 + shift2;
        partner.exactMstar = ApparentMass(*partner.exact1, *partner.exact2, {1, 1});
      }
      partner.height = std::exp(factor);
      partners.push_back(std::move(partner));
      return;
    }
    for (const Way& way : waysOf[e]) {
      if (factor + way.factor + rest[e + 1] < floor) {
        continue;
      }
      chosen[e] = &way;
      self(self, e + 1, factor + way.factor);
    }
  };
  combine(combine, 0, 0);
  // The all-light transition first, then by M1 and M2, the higher first.
  std::sort(partners.begin(), partners.end(),
            [](const PartnerTransition& a, const PartnerTransition& b) {
              const bool lightA = a.kept.empty() && a.lost.empty();
              const bool lightB = b.kept.empty() && b.lost.empty();
              if (lightA != lightB) {
                return lightA;
              }
              if (a.m1 != b.m1) {
                return a.m1 < b.m1;
              }
              if (a.m2 != b.m2) {
                return a.m2 < b.m2;
              }
              return a.height > b.height;
            });
  return partners;
}

std::string HeavyAtomsText(const std::vector<std::pair<std::size_t, std::int64_t>>& atoms) {
  std::string text;
  for (const auto& [isotope, count] : atoms) {
    text += "[" + std::string(kHeavyIsotopes[isotope].name) + "]";
    if (count != 1) {
      text += std::to_string(count);
    }
  }
  return text;
}

}  // namespace quorvel::spectrum
