// The isotope partners of large transitions, the core's IsotopePartners alone, against a
// budget of one millisecond a call (the goal). Prints for each transition its partners
// and the median time of a call over rounds of many calls, and that time as a share of
// the budget.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "chemistry/IsotopePartners.h"

int main() {
  using Clock = std::chrono::steady_clock;
  struct Transition {
    const char* precursor;
    const char* product;
  };
  // C60 losing C2; a chlorinated and brominated aromatic of 40 carbons losing Br; a
  // siloxane with sulfur (every element of the table), all at the 1 % floor.
  const Transition transitions[] = {
      {"C60", "C58"}, {"C40H20Cl4Br2", "C40H20Cl4Br"}, {"C30H60O8Si6S2N2", "C29H57O7Si6S2N2"}};
  int status = 0;
  for (const Transition& t : transitions) {
    const auto precursor = *quorvel::spectrum::CompositionOf(t.precursor);
    const auto product = *quorvel::spectrum::CompositionOf(t.product);
    std::size_t partners = 0;
    std::vector<double> rounds;
    for (int round = 0; round < 7; ++round) {
      constexpr int kCalls = 200;
      const auto start = Clock::now();
      for (int i = 0; i < kCalls; ++i) {
        partners = quorvel::spectrum::IsotopePartners(precursor, product, 0.01).size();
      }
      rounds.push_back(std::chrono::duration<double>(Clock::now() - start).count() / kCalls);
    }
    std::sort(rounds.begin(), rounds.end());
    const double call = rounds[rounds.size() / 2];
    std::printf("%s -> %s: %zu partners, %.1f us a call, %.4fx of the 1 ms goal (%s)\n",
                t.precursor, t.product, partners, call * 1e6, call / 1e-3,
                call <= 1e-3 ? "met" : "BEYOND");
    status = call <= 1e-3 ? status : 1;
  }
  return status;
}
