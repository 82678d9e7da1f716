#pragma once

#include <algorithm>
#include <array>
#include <bit>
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

// The four decimal digits of every number below 10^4 as four ASCII bytes, the first
// digit in the lowest byte: with leading zeros, and with blanks in their place but for
// the last digit ("0042" and "  42", "0000" and "   0").
extern const std::array<std::uint32_t, 10000> kFourDigits;
extern const std::array<std::uint32_t, 10000> kFourDigitsBlanked;

// The ASCII bytes of the three decimals of every thousandth 0 to 999, shifted up by one
// byte for the separator to go before them.
extern const std::array<std::uint32_t, 1000> kDecimalTails;

// The eight decimal digits of `value` (below 10^8, leading zeros included) as eight
// ASCII bytes, the first digit in the lowest byte: two looks into the table of fours.
inline std::uint64_t EightDigits(std::uint64_t value) {
  constexpr std::uint64_t kFour = 10000;
  const std::uint64_t high = value / kFour;
  return kFourDigits[high] | std::uint64_t{kFourDigits[value - high * kFour]} << 32;
}

// The widest field that PutShortField writes: eight digits and four bytes after them.
inline constexpr std::size_t kShortFieldWidth = 12;
// The whole parts it holds: those below 10^8, eight digits.
inline constexpr std::uint64_t kShortWholeLimit = 100000000;

// A field of a whole part below 10^8, not negative, and the four bytes `tail` after it
// (the separator and three decimals), right-aligned in `width` (at most
// kShortFieldWidth) characters, as the two words that make it: the whole part's eight
// digits, leading zeros turned into blanks but for the last digit, of which the blanks
// that the width leaves out are shifted away; then the tail.
struct ShortField {
  std::uint64_t text = 0;
  std::uint32_t tail = 0;
  std::uint32_t length = 0;

  ShortField() = default;
  // Made where it is used: a field made out of line comes back through memory, in stores
  // narrower than the load that takes it up, which then waits for them.
  [[gnu::always_inline]] ShortField(std::uint64_t integer, std::uint32_t tail, std::size_t width)
      : tail(tail) {
    constexpr int kByte = 8;
    constexpr std::uint64_t kFour = 10000;
    constexpr std::uint32_t kFourBlanks = 0x20202020;
    const std::uint64_t high = integer / kFour;
    const std::uint64_t low = integer - high * kFour;
    const std::uint64_t upper = high != 0 ? kFourDigitsBlanked[high] : kFourBlanks;
    const std::uint64_t lower = high != 0 ? kFourDigits[low] : kFourDigitsBlanked[low];
    const std::uint64_t digits = upper | lower << 32;
    // The blanks before the digits: a digit has the bit of 0x10 set, a blank has not.
    const int lead = std::countr_zero(digits & 0x1010101010101010) / kByte;
    length = static_cast<std::uint32_t>(
        std::max(width, kShortFieldWidth - static_cast<std::size_t>(lead)));
    text = digits >> (kByte * (kShortFieldWidth - length));
  }

  // The unit digit, and raising it by `step`, which must keep it below ten.
  unsigned Unit() const { return static_cast<unsigned>((text >> (8 * (length - 5))) & 0xFF) - '0'; }
  void RaiseUnit(std::uint64_t step) { text += step << (8 * (length - 5)); }

  // Writes the field at `out`, in two stores of eight and four bytes; returns its length.
  std::size_t Put(char* out) const {
    std::memcpy(out, &text, sizeof text);
    std::memcpy(out + length - sizeof tail, &tail, sizeof tail);
    return length;
  }
};

// The short field of `integer` and `tail` written to `out`; returns its length.
inline std::size_t PutShortField(std::uint64_t integer, std::uint32_t tail, std::size_t width,
                                 char* out) {
  return ShortField(integer, tail, width).Put(out);
}

// The tail of a field: `separator` and the decimals of `thousandths` (below 1000).
inline std::uint32_t DecimalTail(char separator, std::uint64_t thousandths) {
  return static_cast<unsigned char>(separator) | kDecimalTails[thousandths];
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

// A field of `integer`, the separator and the three `decimals` (below 1000), a minus sign
// before them if `negative`, right-aligned in `width` characters: the general form of
// the two below. `out` must hold width + kFixed3Capacity bytes; returns the length.
std::size_t PutFixedField(bool negative, std::uint64_t integer, std::uint64_t decimals,
                          char decimalSeparator, std::size_t width, char* out);

// FormatFixed3Field for a whole number below 10^18 in magnitude: its digits (a minus
// sign before them unless it is zero), the separator and "000", right-aligned in `width`
// characters: the text of the same number held as a double or long double.
inline std::size_t PutWholeField(std::int64_t value, char decimalSeparator, std::size_t width,
                                 char* out) {
  if (value >= 0 && static_cast<std::uint64_t>(value) < kShortWholeLimit &&
      width <= kShortFieldWidth) {
    return PutShortField(static_cast<std::uint64_t>(value), DecimalTail(decimalSeparator, 0), width,
                         out);
  }
  const auto magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                   : static_cast<std::uint64_t>(value);
  return PutFixedField(value < 0, magnitude, 0, decimalSeparator, width, out);
}

// The field of a value of `thousandths` thousandths, not negative, whose rounding is
// known: as FormatFixed3Field writes the value.
inline std::size_t PutThousandthsField(std::uint64_t thousandths, char decimalSeparator,
                                       std::size_t width, char* out) {
  const std::uint64_t integer = thousandths / 1000;
  const std::uint64_t decimals = thousandths - integer * 1000;
  if (integer < kShortWholeLimit && width <= kShortFieldWidth) {
    return PutShortField(integer, DecimalTail(decimalSeparator, decimals), width, out);
  }
  return PutFixedField(false, integer, decimals, decimalSeparator, width, out);
}

// The same text, always made from the C++ library's correctly rounded 18-digit
// decimal form. FormatFixed3 takes a shorter way wherever the rounding cannot be in
// doubt and gives exactly this text; this is the reference it is tested against.
std::size_t FormatFixed3FromDigits(long double value, char decimalSeparator, char* out);

}  // namespace quorvel
