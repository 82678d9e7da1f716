#include "StrMan.h"

#include <cstdlib>
#include <cstring>

#include "Errors.h"
#include "FixedFormat.h"

namespace quorvel {
namespace {

// Appends `text` filled up to |width| characters: fill on the left for a negative
// width, on the right for a positive one.
void AppendPadded(std::string& out, std::string_view text, int width, char fill) {
  const auto field = static_cast<std::size_t>(std::abs(width));
  const std::size_t fillCount = field > text.size() ? field - text.size() : 0;
  constexpr std::size_t kShortField = 32;
  if (fillCount + text.size() <= kShortField) {
    // Rows are made of short fields by the million: build them in one append.
    char field[kShortField];
    const std::size_t at = width < 0 ? fillCount : 0;
    std::memset(width < 0 ? field : field + text.size(), fill, fillCount);
    std::memcpy(field + at, text.data(), text.size());
    out.append(field, fillCount + text.size());
    return;
  }
  if (width < 0) {
    out.append(fillCount, fill);
  }
  out.append(text);
  if (width > 0) {
    out.append(fillCount, fill);
  }
}

}  // namespace

const TStringManager StringManager;

std::string TStringManager::PadToWidth(std::string_view text, std::int16_t width, char fill) const {
  std::string result;
  AppendPadded(result, text, width, fill);
  return result;
}

void TStringManager::AppendFloatPadded(std::string& out, std::string_view mask, std::int16_t width,
                                       long double value, char fill, char decimalSeparator) const {
  char text[kFixed3Capacity];
  std::size_t length = 0;  // a mask we cannot format gives the empty text
  if (mask == kNumberMask) {
    length = FormatFixed3(value, decimalSeparator, text);
  }
  if (width == INT16_MIN) {
    throw RangeError("Range check error");  // its negation has no 16-bit value
  }
  AppendPadded(out, std::string_view(text, length), -width, fill);
}

std::size_t TStringManager::PutNumberField(char* out, long double value,
                                           char decimalSeparator) const {
  constexpr std::size_t kWidth = 10;
  static_assert(kWidth + kFixed3Capacity <= kNumberFieldCapacity);
  return FormatFixed3Field(value, decimalSeparator, kWidth, out);
}

std::size_t TStringManager::PutNumberField(char* out, double value, char decimalSeparator) const {
  constexpr std::size_t kWidth = 10;
  return FormatFixed3Field(value, decimalSeparator, kWidth, out);
}

std::string TStringManager::FormatFloatPadded(std::string_view mask, std::int16_t width,
                                              long double value, char fill,
                                              char decimalSeparator) const {
  std::string result;
  AppendFloatPadded(result, mask, width, value, fill, decimalSeparator);
  return result;
}

}  // namespace quorvel
