#include "StrMan.h"

#include <cstdlib>

#include "Errors.h"
#include "FixedFormat.h"

namespace quorvel {

const TStringManager StringManager;

std::string TStringManager::PadToWidth(std::string_view text, std::int16_t width,
                                       char fill) const {
  const std::size_t field = static_cast<std::size_t>(std::abs(static_cast<int>(width)));
  if (field <= text.size()) {
    return std::string(text);
  }
  std::string result;
  result.reserve(field);
  if (width < 0) {
    result.append(field - text.size(), fill);
    result.append(text);
  } else {
    result.append(text);
    result.append(field - text.size(), fill);
  }
  return result;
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
    throw RangeError("Range check error");
  }
  return PadToWidth(formatted, static_cast<std::int16_t>(-width), fill);
}

}  // namespace quorvel
