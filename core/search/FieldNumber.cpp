#include "search/FieldNumber.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "Errors.h"

namespace quorvel {
namespace {

// Blanks and the control characters of ASCII: codes 0 to 32 and DEL (127).
bool IsBlankOrControl(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code <= ' ' || code == 127;
}

}  // namespace

std::string CleanedFieldText(std::string_view text, NumberSeparators separators) {
  std::string cleaned;
  cleaned.reserve(text.size());
  bool percentDropped = false;
  for (const char c : text) {
    if (c == '%' && !percentDropped) {
      percentDropped = true;
    } else if (separators.thousands == '\0' || c != separators.thousands) {
      cleaned.push_back(c);
    }
  }
  std::size_t begin = 0;
  std::size_t end = cleaned.size();
  while (begin < end && IsBlankOrControl(cleaned[begin])) {
    ++begin;
  }
  while (end > begin && IsBlankOrControl(cleaned[end - 1])) {
    --end;
  }
  auto droppable = [&](char c) {
    return c == '+' || c == '-' || c == 'E' || c == 'e' || c == separators.decimal;
  };
  while (end > begin && droppable(cleaned[end - 1])) {
    --end;
  }
  return cleaned.substr(begin, end - begin);
}

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal number as 0.digits x 10^exponent: `digits` has no leading or trailing
// zeros (none at all for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  std::int64_t exponent = 0;
};

// A written exponent beyond this magnitude is taken as this: far past both ends of the
// double range, yet small enough that neither reading it digit by digit nor adding the
// digits' own offset (at most a text's length) can overflow.
constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;

// Reads an optional sign, digits with at most one decimal separator and an optional
// exponent (E or e, optional sign, digits), the whole text and nothing else. Returns
// false if the text is not such a number.
bool ParseDecimal(std::string_view text, char decimal, Decimal& number) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    number.negative = text[i] == '-';
    ++i;
  }
  bool anyDigit = false;
  bool inFraction = false;
  std::int64_t pointShift = 0;  // integer digits kept, less fraction zeros skipped
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      anyDigit = true;
      if (c == '0' && number.digits.empty()) {
        pointShift -= inFraction ? 1 : 0;  // a leading zero moves nothing
      } else {
        number.digits.push_back(c);
        pointShift += inFraction ? 0 : 1;
      }
    } else if (c == decimal && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (!anyDigit) {
    return false;
  }
  std::int64_t written = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    const std::size_t digitsStart = i;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      if (written < kExponentCap) {
        written = written * 10 + (text[i] - '0');
      }
    }
    if (i == digitsStart) {
      return false;
    }
    written = std::min(written, kExponentCap);
    if (negativeExponent) {
      written = -written;
    }
  }
  while (!number.digits.empty() && number.digits.back() == '0') {
    number.digits.pop_back();
  }
  number.exponent = pointShift + written;
  return i == text.size();
}

// The double nearest to `number`, or FloatingPointError for one beyond the double
// range; a number too small for a double gives zero of its sign.
double NearestDouble(const Decimal& number) {
  const double zero = number.negative ? -0.0 : 0.0;
  // 0.d... x 10^e lies in [10^(e-1), 10^e): from e = 310 on it is at least 10^309,
  // beyond the largest double; up to e = -324 it is below 10^-324, less than half the
  // smallest subnormal, and rounds to zero.
  if (number.digits.empty() || number.exponent <= -324) {
    return zero;
  }
  if (number.exponent >= 310) {
    throw FloatingPointError("Floating point overflow");
  }
  std::string plain;
  plain.reserve(number.digits.size() + 10);
  if (number.negative) {
    plain.push_back('-');
  }
  plain.append("0.").append(number.digits).push_back('e');
  plain.append(std::to_string(number.exponent));
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (number.exponent > 0) {
      throw FloatingPointError("Floating point overflow");
    }
    return zero;
  }
  return value;
}

}  // namespace

double FloatFromFieldText(std::string_view text, NumberSeparators separators) {
  return FloatFromCleanedText(CleanedFieldText(text, separators), separators);
}

double FloatFromCleanedText(const std::string& cleaned, NumberSeparators separators) {
  if (cleaned.empty()) {
    return 0.0;
  }
  Decimal number;
  if (!ParseDecimal(cleaned, separators.decimal, number)) {
    throw ConversionError("'" + cleaned + "' is not a valid floating point value");
  }
  return NearestDouble(number);
}

std::string TwoDecimalText(double value, NumberSeparators separators) {
  // Enough for the widest double in fixed form: 309 integer digits, sign, decimals.
  std::array<char, 330> text{};
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 2).ptr;
  std::string result(text.data(), end);
  // No sign on a number that shows as zero (-0.0, -0.001).
  if (result.front() == '-' && result.find_first_not_of("-0.") == std::string::npos) {
    result.erase(0, 1);
  }
  for (char& c : result) {
    if (c == '.') {
      c = separators.decimal;
    }
  }
  return result;
}

}  // namespace quorvel
