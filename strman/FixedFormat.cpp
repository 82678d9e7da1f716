#include "FixedFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace quorvel {
namespace {

constexpr int kSignificant = 18;  // digits kept by the first rounding stage
constexpr int kGeneralDigits = 15;
constexpr int kDecimals = 3;

std::size_t Put(char* out, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return n;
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
std::size_t PutThousandths(char* out, bool negative, const char* digits, int n,
                           char separator) {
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
  const bool zero = std::all_of(thousandths.begin(), thousandths.begin() + n,
                                [](char c) { return c == '0'; });
  return PutThousandths(out, negative && !zero, thousandths.data(), n, separator);
}

std::size_t FormatFixed3(long double value, char separator, char* out) {
  // Below 2^31 the value times 1000 is held in long double to within 2^-22, and the
  // first rounding stage moves it by at most 5e-6: together far less than 1e-4. So
  // unless that product lies within 1e-4 of a half, rounding it half up gives the same
  // thousandths as the two stages do, and only the integer remains to be written.
  constexpr long double kFastLimit = 2147483648.0L;
  constexpr long double kTieBand = 1e-4L;
  const long double magnitude = std::fabs(value);
  if (magnitude < kFastLimit) {
    const long double scaled = magnitude * 1000;
    const auto whole = static_cast<std::uint64_t>(scaled);
    const long double fraction = scaled - static_cast<long double>(whole);
    if (std::fabs(fraction - 0.5L) > kTieBand) {
      const std::uint64_t rounded = whole + (fraction > 0.5L ? 1 : 0);
      std::array<char, 24> digits{};
      const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), rounded);
      const int n = static_cast<int>(end.ptr - digits.data());
      return PutThousandths(out, std::signbit(value) && rounded != 0, digits.data(), n,
                            separator);
    }
  }
  return FormatFixed3FromDigits(value, separator, out);
}

}  // namespace quorvel
