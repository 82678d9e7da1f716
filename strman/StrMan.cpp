#include "StrMan.h"

#include <cstdlib>

#include "Errors.h"
#include "FixedFormat.h"

namespace quorvel {

const TStringManager StringManager;

std::string TStringManager::PadToWidth(std::string_view text, std::int16_t width, char fill) const {
  const auto field = static_cast<std::size_t>(std::abs(static_cast<int>(width)));
  if (field <= text.size()) {
    return std::string(text);  // width 0, or a text as long as the field or longer
  }
  const std::string filling(field - text.size(), fill);
  return width < 0 ? filling + std::string(text) : std::string(text) + filling;
}

std::string TStringManager::FormatFloatPadded(std::string_view mask, std::int16_t width,
                                              long double value, char fill,
                                              char decimalSeparator) const {
  char text[kFixed3Capacity];
  std::size_t length = 0;  // a mask we cannot format gives the empty text
  if (mask == kNumberMask) {
    length = FormatFixed3(value, decimalSeparator, text);
  }
  const std::string_view formatted(text, length);
  if (width == 0) {
    return std::string(formatted);
  }
  if (width == INT16_MIN) {
    throw RangeError("Range check error");  // its negation has no 16-bit value
  }
  return PadToWidth(formatted, static_cast<std::int16_t>(-width), fill);
}

std::size_t TStringManager::PutNumberField(char* out, long double value,
                                           char decimalSeparator) const {
  return FormatFixed3Field(value, decimalSeparator, kNumberFieldWidth, out);
}

std::size_t TStringManager::PutNumberField(char* out, double value, char decimalSeparator) const {
  return FormatFixed3Field(value, decimalSeparator, kNumberFieldWidth, out);
}

}  // namespace quorvel
