#include "FieldNumber.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "Errors.h"

namespace quorvel {
namespace {

bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

std::string CleanedText(std::string_view text, NumberSeparators separators) {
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

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Rewrites a decimal number in the user's notation into the C library's ("." and no
// leading "+"), or returns false if the text is not one. `order` receives the decimal
// order of the leading digit, which tells an overflow from an underflow.
bool ToPlainNotation(std::string_view text, char decimal, std::string& plain, long& order) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') {
      plain.push_back('-');
    }
    ++i;
  }
  long integerDigits = 0;  // significant digits before the separator
  long leadingZeros = 0;   // zeros after the separator before the first significant digit
  bool seenSignificant = false;
  bool anyDigit = false;
  bool inFraction = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      anyDigit = true;
      if (c != '0') {
        seenSignificant = true;
      }
      if (!inFraction && seenSignificant) {
        ++integerDigits;
      } else if (inFraction && !seenSignificant) {
        ++leadingZeros;
      }
      plain.push_back(c);
    } else if (c == decimal && !inFraction) {
      inFraction = true;
      plain.push_back('.');
    } else {
      break;
    }
  }
  if (!anyDigit) {
    return false;
  }
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain.push_back('e');
    ++i;
    const std::size_t expStart = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      plain.push_back(text[i]);
      ++i;
    }
    const std::size_t digitsStart = i;
    while (i < text.size() && IsDigit(text[i])) {
      plain.push_back(text[i]);
      ++i;
    }
    if (i == digitsStart) {
      return false;
    }
    // A saturated exponent still has the right sign for telling overflow from underflow.
    const auto [ptr, ec] = std::from_chars(text.data() + expStart + (text[expStart] == '+'),
                                           text.data() + i, exponent);
    if (ec == std::errc::result_out_of_range) {
      exponent = text[expStart] == '-' ? -1000000 : 1000000;
    }
  }
  order = (integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1)) + exponent;
  return i == text.size();
}

}  // namespace

double FloatFromFieldText(std::string_view text, NumberSeparators separators) {
  const std::string cleaned = CleanedText(text, separators);
  if (cleaned.empty()) {
    return 0.0;
  }
  std::string plain;
  long order = 0;
  if (!ToPlainNotation(cleaned, separators.decimal, plain, order)) {
    throw ConversionError("'" + cleaned + "' is not a valid floating point value");
  }
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (order >= 0) {
      throw FloatingPointError("Floating point overflow");
    }
    return plain[0] == '-' ? -0.0 : 0.0;
  }
  if (ec != std::errc() || ptr != plain.data() + plain.size()) {
    throw ConversionError("'" + cleaned + "' is not a valid floating point value");
  }
  return value;
}

std::string TwoDecimalText(double value, NumberSeparators separators) {
  // Enough for the widest double in fixed form: 309 integer digits, sign, decimals.
  std::array<char, 330> text{};
  const double shown = value == 0 ? 0.0 : value;  // no sign on zero
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), shown, std::chars_format::fixed, 2).ptr;
  std::string result(text.data(), end);
  for (char& c : result) {
    if (c == '.') {
      c = separators.decimal;
    }
  }
  return result;
}

}  // namespace quorvel
