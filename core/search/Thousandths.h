#pragma once

#include <cstdint>
#include <limits>

namespace quorvel {

// The quotient dividend / divisor of two whole numbers in thousandths as a row's field
// rounds its extended-precision value, from integer divisions where they decide it. The
// divisor must lie from 1 to 2^34 and the quotient below 10^10, and the extended value
// must come from exact operands and one rounding: it then lies within 2^-64 of the exact
// quotient, and its first rounding, to 18 digits, moves it by at most 5e-9: together
// less than 1e-5 of a thousandth. So wherever the exact quotient lies further than that
// from a half thousandth, it rounds as the value does. On a half exactly, the quotient
// has at most ten integer digits and four decimals, and is within half a step of 18
// digits of the value: the first stage gives back its digits, and the cut after the
// third decimal rounds the 5 up. Returns false near a half but not on it.
//   (371 * 371, 386) -> 356583;  (2 * 63 * 63, 78) -> 101769;  (1, 2000) -> 1 (a half, up)
[[gnu::always_inline]] inline bool QuotientThousandths(std::uint64_t dividend,
                                                       std::uint64_t divisor,
                                                       std::uint64_t& thousandths) {
  // The quotient in thousandths, cut, and the fraction of a thousandth left, rest / divisor:
  // in one division where the dividend in thousandths fits the word.
  std::uint64_t cut = 0;
  std::uint64_t rest = 0;
  if (dividend <= std::numeric_limits<std::uint64_t>::max() / 1000) {
    cut = dividend * 1000 / divisor;
    rest = dividend * 1000 - cut * divisor;
  } else {
    const std::uint64_t whole = dividend / divisor;
    const std::uint64_t scaled = (dividend - whole * divisor) * 1000;
    const std::uint64_t decimals = scaled / divisor;
    cut = whole * 1000 + decimals;
    rest = scaled - decimals * divisor;
  }
  // |rest / divisor - 1/2| against 1e-5, in integers.
  const std::uint64_t twice = 2 * rest;
  const std::uint64_t fromHalf = twice > divisor ? twice - divisor : divisor - twice;
  if (fromHalf != 0 && fromHalf <= divisor / 50000 + 1) {
    return false;
  }
  thousandths = cut + (twice >= divisor ? 1 : 0);
  return true;
}

}  // namespace quorvel
