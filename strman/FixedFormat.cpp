#include "FixedFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

namespace quorvel {

namespace {

// The four digits of `i` below 10^4; with `blanked`, its leading zeros as blanks but the
// last digit.
constexpr std::uint32_t FourDigits(std::uint32_t i, bool blanked) {
  std::uint32_t text = 0;
  bool leading = blanked;
  for (std::uint32_t unit = 1000, byte = 0; byte < 4; unit /= 10, ++byte) {
    const std::uint32_t digit = i / unit % 10;
    leading = leading && digit == 0 && unit != 1;
    text |= static_cast<std::uint32_t>(leading ? ' ' : '0' + digit) << (8 * byte);
  }
  return text;
}

template <bool kBlanked>
constexpr std::array<std::uint32_t, 10000> FourDigitTable() {
  std::array<std::uint32_t, 10000> table{};
  for (std::uint32_t i = 0; i < table.size(); ++i) {
    table[i] = FourDigits(i, kBlanked);
  }
  return table;
}

}  // namespace

constinit const std::array<std::uint32_t, 10000> kFourDigits = FourDigitTable<false>();
constinit const std::array<std::uint32_t, 10000> kFourDigitsBlanked = FourDigitTable<true>();

constinit const std::array<std::uint32_t, 1000> kDecimalTails = [] {
  std::array<std::uint32_t, 1000> tails{};
  for (std::uint32_t i = 0; i < tails.size(); ++i) {
    tails[i] = ('0' + i / 100) << 8 | ('0' + i / 10 % 10) << 16 | ('0' + i % 10) << 24;
  }
  return tails;
}();

namespace {

constexpr int kSignificant = 18;  // digits kept by the first rounding stage
constexpr int kGeneralDigits = 15;
constexpr int kDecimals = 3;

std::size_t Put(char* out, std::string_view text) {
  std::copy(text.begin(), text.end(), out);
  return text.size();
}

// Adds one unit in the last place of the decimal digit string digits[0, n); returns
// true when the carry ran out of the front (all nines became zeros).
bool Increment(char* digits, int n) {
  for (int i = n - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

// Writes `thousandths` (the value times 1000, rounded) as integer digits, separator and
// three decimals.
std::size_t PutThousandths(char* out, bool negative, const char* digits, int n, char separator) {
  std::size_t len = 0;
  if (negative) {
    out[len++] = '-';
  }
  // At least one integer digit: pad the digit string on the left to four digits.
  const int pad = n < kDecimals + 1 ? kDecimals + 1 - n : 0;
  const int total = n + pad;
  for (int i = 0; i < total; ++i) {
    if (i == total - kDecimals) {
      out[len++] = separator;
    }
    out[len++] = i < pad ? '0' : digits[i - pad];
  }
  return len;
}

std::size_t PutSpecial(long double value, char* out) {
  if (std::isnan(value)) {
    return Put(out, "NAN");
  }
  return Put(out, value > 0 ? "INF" : "-INF");
}

}  // namespace

std::size_t DigitCount(std::uint64_t value) {
  static constexpr std::array<std::uint64_t, 20> kPowers = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
      p = power;
      power *= 10;
    }
    return powers;
  }();
  // 1233 / 4096 is just above log10(2): the estimate is the count, or one too few.
  const auto estimate = static_cast<std::size_t>((std::bit_width(value | 1) * 1233) >> 12);
  return estimate + ((value | 1) >= kPowers[estimate] ? 1 : 0);
}

void PutManyDigits(char* out, std::uint64_t value, std::size_t digits) {
  static constexpr std::array<char, 200> kPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
      pairs[2 * i] = static_cast<char>('0' + i / 10);
      pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
  }();
  char* p = out + digits;
  while (value >= 100) {
    const std::uint64_t rest = value / 100;
    p -= 2;
    std::memcpy(p, &kPairs[2 * (value - rest * 100)], 2);
    value = rest;
  }
  if (value >= 10) {
    std::memcpy(p - 2, &kPairs[2 * value], 2);
  } else {
    p[-1] = static_cast<char>('0' + value);
  }
}

std::size_t FormatFixed3FromDigits(long double value, char separator, char* out) {
  if (!std::isfinite(value)) {
    return PutSpecial(value, out);
  }
  const bool negative = std::signbit(value);
  const long double magnitude = std::fabs(value);
  if (magnitude == 0) {
    return PutThousandths(out, false, "0", 1, separator);
  }

  // "d.ddddddddddddddddde±x": 18 significant digits, correctly rounded, ties to even.
  std::array<char, 48> sci{};
  const auto res = std::to_chars(sci.data(), sci.data() + sci.size(), magnitude,
                                 std::chars_format::scientific, kSignificant - 1);
  std::array<char, kSignificant> digits{};
  digits[0] = sci[0];
  std::memcpy(digits.data() + 1, sci.data() + 2, kSignificant - 1);
  int exponent = 0;
  const char* expText = sci.data() + kSignificant + 2;  // just past the 'e'
  std::from_chars(expText + (*expText == '+' ? 1 : 0), res.ptr, exponent);

  if (exponent >= kSignificant) {
    // General form: 15 digits, the 16th deciding, trailing zeros dropped.
    if (digits[kGeneralDigits] >= '5' && Increment(digits.data(), kGeneralDigits)) {
      digits[0] = '1';
      ++exponent;
    }
    int n = kGeneralDigits;
    while (n > 1 && digits[n - 1] == '0') {
      --n;
    }
    std::size_t len = 0;
    if (negative) {
      out[len++] = '-';
    }
    out[len++] = digits[0];
    if (n > 1) {
      out[len++] = separator;
      std::memcpy(out + len, digits.data() + 1, n - 1);
      len += n - 1;
    }
    out[len++] = 'E';
    const auto e = std::to_chars(out + len, out + kFixed3Capacity, exponent);
    return e.ptr - out;
  }

  // The digits worth at least 10^-3 are kept: `kept` of them, zeros past the 18th.
  const int kept = exponent + 1 + kDecimals;
  std::array<char, kSignificant + kDecimals + 2> thousandths{};
  int n = 0;
  if (kept > 0) {
    for (; n < kept; ++n) {
      thousandths[n] = n < kSignificant ? digits[n] : '0';
    }
  }
  // Only the first dropped digit decides (a zero when it lies before the first digit).
  const char firstDropped = kept >= 0 && kept < kSignificant ? digits[kept] : '0';
  if (n == 0) {
    thousandths[n++] = '0';
  }
  if (firstDropped >= '5' && Increment(thousandths.data(), n)) {
    std::memmove(thousandths.data() + 1, thousandths.data(), n);
    thousandths[0] = '1';
    ++n;
  }
  const bool zero =
      std::all_of(thousandths.begin(), thousandths.begin() + n, [](char c) { return c == '0'; });
  return PutThousandths(out, negative && !zero, thousandths.data(), n, separator);
}

namespace {

// FastThousandths for a long double or for a double, which it widens exactly.
template <typename Float>
bool FastThousandthsOf(Float value, std::uint64_t& thousandths) {
  const Float magnitude = std::fabs(value);

  // Below 2^24 the value times 1000, rounded to a double, is within 2^-19 of the exact
  // product, and the first rounding stage moves it by at most 5e-8: together far less
  // than 1e-4. So unless that product lies within 1e-4 of a half, rounding it half up
  // gives the thousandths the two stages give. Whole numbers are exact here.
  constexpr Float kFastLimit = 16777216.0;  // 2^24
  constexpr double kTieBand = 1e-4;
  if (magnitude < kFastLimit) {
    const auto scaled = static_cast<double>(magnitude * 1000);
    const auto whole = static_cast<std::int64_t>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) > kTieBand) {
      thousandths = static_cast<std::uint64_t>(whole + (fraction > 0.5 ? 1 : 0));
      return true;
    }
    return false;
  }

  // A larger whole number below 2^53 (a mass of a long span) is its digits and ".000".
  constexpr Float kWholeLimit = 9007199254740992.0;  // 2^53
  if (magnitude < kWholeLimit) {
    const auto whole = static_cast<std::int64_t>(static_cast<double>(magnitude));
    if (static_cast<Float>(whole) == magnitude) {
      thousandths = static_cast<std::uint64_t>(whole) * 1000;
      return true;
    }
  }
  return false;
}

// The start of a field of `digits` integer digits, the separator and three decimals,
// right-aligned in `width`: the blanks, in a store of constant size where the field is
// narrow, and a minus sign if `negative`. Returns where the digits go; `length` is the
// field's.
char* PutFieldStart(bool negative, std::size_t digits, std::size_t width, char* out,
                    std::size_t& length) {
  constexpr std::size_t kChunk = 16;
  static_assert(kChunk <= kFixed3Capacity);
  const std::size_t text = (negative ? 1 : 0) + digits + 1 + kDecimals;
  const std::size_t blanks = text < width ? width - text : 0;
  if (width <= kChunk) {
    std::memset(out, ' ', kChunk);
  } else {
    std::memset(out, ' ', blanks);
  }
  char* p = out + blanks;
  if (negative) {
    *p++ = '-';
  }
  length = blanks + text;
  return p;
}

template <typename Float>
std::size_t FormatFixed3FieldOf(Float value, char separator, std::size_t width, char* out) {
  std::uint64_t thousandths = 0;
  if (!FastThousandthsOf(value, thousandths)) {
    char text[kFixed3Capacity];
    const std::size_t length = FormatFixed3FromDigits(value, separator, text);
    const std::size_t blanks = length < width ? width - length : 0;
    std::memset(out, ' ', blanks);
    std::memcpy(out + blanks, text, length);
    return blanks + length;
  }
  if (std::signbit(value) && thousandths != 0) {
    return PutFixedField(true, thousandths / 1000, thousandths % 1000, separator, width, out);
  }
  return PutThousandthsField(thousandths, separator, width, out);
}

}  // namespace

bool FastThousandths(long double value, std::uint64_t& thousandths) {
  return FastThousandthsOf(value, thousandths);
}

bool FastThousandths(double value, std::uint64_t& thousandths) {
  return FastThousandthsOf(value, thousandths);
}

std::size_t PutFixedField(bool negative, std::uint64_t integer, std::uint64_t decimals,
                          char separator, std::size_t width, char* out) {
  const std::size_t digits = DigitCount(integer);
  std::size_t length = 0;
  char* p = PutFieldStart(negative, digits, width, out, length);
  PutDigits(p, integer, digits);
  const std::uint32_t tail = DecimalTail(separator, decimals);
  std::memcpy(p + digits, &tail, sizeof tail);
  return length;
}

std::size_t FormatFixed3(long double value, char separator, char* out) {
  return FormatFixed3FieldOf(value, separator, 0, out);  // a field without blanks
}

std::size_t FormatFixed3Field(long double value, char separator, std::size_t width, char* out) {
  return FormatFixed3FieldOf(value, separator, width, out);
}

std::size_t FormatFixed3Field(double value, char separator, std::size_t width, char* out) {
  return FormatFixed3FieldOf(value, separator, width, out);
}

}  // namespace quorvel
