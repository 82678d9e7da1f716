#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorvel {

// Room for the longest text FormatFixed3 writes: a sign, 18 integer digits, the
// separator and three decimals, or the general form of an 80-bit value.
inline constexpr std::size_t kFixed3Capacity = 32;

// Writes `value` the way the mask "##0.000" shows it and returns the text's length.
// The magnitude is first reduced to 18 significant digits (to nearest, ties to even),
// then cut after the third decimal, the first dropped digit deciding whether the last
// kept digit goes up. Every integer digit is written, without grouping; a value that
// becomes zero has no sign. From 10^18 on the general form is written (15 significant
// digits, trailing zeros dropped, "E" and the exponent). Not-a-number is "NAN",
// infinities "INF" and "-INF". `out` must hold kFixed3Capacity bytes.
//   386               -> "386.000"
//   0.0625            -> "0.063"    (a tie held exactly rounds up)
//   136161.0L / 400   -> "340.403"  (340.4025 in extended precision)
//   -0.0004           -> "0.000"    (no sign on zero)
//   999.9995          -> "1000.000" (the nearest double lies above the tie)
//   1e18              -> "1E18"
std::size_t FormatFixed3(long double value, char decimalSeparator, char* out);

// FormatFixed3's text right-aligned with blanks in at least `width` characters, written
// to `out`, which must hold width + kFixed3Capacity bytes; returns the field's length.
//   (386, 10)     -> "   386.000"
//   (1234567, 10) -> "1234567.000"
// A double gives the text of its exact long double widening, on a shorter way.
std::size_t FormatFixed3Field(long double value, char decimalSeparator, std::size_t width,
                              char* out);
std::size_t FormatFixed3Field(double value, char decimalSeparator, std::size_t width, char* out);

// FormatFixed3Field for a whole number below 10^18 in magnitude: its digits (a minus
// sign before them unless it is zero), the separator and "000", right-aligned in `width`
// characters: the text of the same number held as a double or long double.
std::size_t PutWholeField(std::int64_t value, char decimalSeparator, std::size_t width, char* out);

// The field of a value of `thousandths` thousandths, not negative, whose rounding is
// known: as FormatFixed3Field writes the value.
std::size_t PutThousandthsField(std::uint64_t thousandths, char decimalSeparator, std::size_t width,
                                char* out);

// The magnitude of `value` in thousandths as FormatFixed3 rounds it, for the values
// whose rounding is not in doubt without the library's decimal digits: nearly every
// value below 2^24 (all but those within 10^-7 of a tie) and every whole number below
// 2^53. Returns false for the others.
//   0.0625 -> false (a tie);  0.0021 -> 2;  -12.3456 -> 12346;  386 -> 386000
bool FastThousandths(long double value, std::uint64_t& thousandths);
bool FastThousandths(double value, std::uint64_t& thousandths);

// The count of decimal digits of `value` (1 for 0), and those digits written to `out`:
// std::to_chars's text, in a few steps for all of them. Result rows hold millions of
// whole numbers, and the library's general conversion takes several times as many.
// PutDigits may write up to eight bytes from `out`; those past the digits are scratch,
// for the caller to write over.
std::size_t DigitCount(std::uint64_t value);

// PutDigits for numbers of more than eight digits, a pair of digits at a time.
void PutManyDigits(char* out, std::uint64_t value, std::size_t digits);

// The eight decimal digits of `value` (below 10^8, leading zeros included) as eight
// ASCII bytes, the first digit in the lowest byte. Each step splits every lane of the
// word in two with a multiplication that divides: into fours, into pairs, into digits.
inline std::uint64_t EightDigits(std::uint64_t value) {
  const std::uint64_t fours = (value * 109951163) >> 40;  // value / 10000
  std::uint64_t lanes = fours | ((value - fours * 10000) << 32);
  const std::uint64_t pairs = ((lanes * 10486) >> 20) & 0x0000007F0000007F;  // each / 100
  lanes = pairs | ((lanes - pairs * 100) << 16);
  const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000F;  // each / 10
  lanes = tens | ((lanes - tens * 10) << 8);
  return lanes + 0x3030303030303030;
}

// The `digits` digits of `value` (see DigitCount) at `out`.
inline void PutDigits(char* out, std::uint64_t value, std::size_t digits) {
  constexpr std::uint64_t kEightDigits = 100000000;
  if (value >= kEightDigits) {
    PutManyDigits(out, value, digits);
    return;
  }
  // The digits without their leading zeros, and zero bytes after them.
  const std::uint64_t text = EightDigits(value) >> (8 * (8 - digits));
  std::memcpy(out, &text, sizeof text);
}

// The same text, always made from the C++ library's correctly rounded 18-digit
// decimal form. FormatFixed3 takes a shorter way wherever the rounding cannot be in
// doubt and gives exactly this text; this is the reference it is tested against.
std::size_t FormatFixed3FromDigits(long double value, char decimalSeparator, char* out);

}  // namespace quorvel
