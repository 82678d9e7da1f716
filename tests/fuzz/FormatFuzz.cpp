// Fuzz target: number formatting. Every shorter way the formatter takes must give the
// text that the library's digits give (FormatFixed3FromDigits), for any 80-bit pattern:
// NaNs with any payload, infinities, subnormals, pseudo-denormals and unnormals
// included, and for any double.
//
// Input: ten bytes of an 80-bit extended value (little-endian: significand, then sign
// and exponent), one byte choosing the decimal separator, one byte for a field width.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "FixedFormat.h"
#include "FuzzCheck.h"
#include "StrMan.h"

namespace {

std::string Reference(long double value, char separator) {
  char text[quorvel::kFixed3Capacity];
  return {text, quorvel::FormatFixed3FromDigits(value, separator, text)};
}

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The thousandths in a fixed-point text: its digits, without leading zeros.
std::string ThousandthsIn(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digits += c;
    }
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  return digits;
}

// The ways taken for both a long double and a double (which is widened exactly).
template <typename Float>
void CheckShortWays(Float value, char separator, std::size_t width) {
  const std::string reference = Reference(value, separator);
  QUORVEL_FUZZ_CHECK(!reference.empty() && reference.size() <= quorvel::kFixed3Capacity);

  char field[64 + quorvel::kFixed3Capacity];
  QUORVEL_FUZZ_CHECK(
      std::string(field, quorvel::FormatFixed3Field(value, separator, width, field)) ==
      RightAligned(reference, width));

  char number[quorvel::TStringManager::kNumberFieldCapacity];
  QUORVEL_FUZZ_CHECK(
      std::string(number, quorvel::StringManager.PutNumberField(number, value, separator)) ==
      RightAligned(reference, quorvel::TStringManager::kNumberFieldWidth));

  std::uint64_t thousandths = 0;
  if (quorvel::FastThousandths(value, thousandths)) {
    QUORVEL_FUZZ_CHECK(std::to_string(thousandths) == ThousandthsIn(reference));
  }
}

void CheckExtended(long double value, char separator, std::size_t width) {
  CheckShortWays(value, separator, width);
  char text[quorvel::kFixed3Capacity];
  QUORVEL_FUZZ_CHECK(std::string(text, quorvel::FormatFixed3(value, separator, text)) ==
                     Reference(value, separator));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kExtendedBytes = 10;
  if (size < kExtendedBytes) {
    return 0;
  }
  static_assert(sizeof(long double) >= kExtendedBytes);
  long double extended = 0;
  std::memcpy(&extended, data, kExtendedBytes);
  const char separator = size > kExtendedBytes && (data[kExtendedBytes] & 1) != 0 ? ',' : '.';
  const std::size_t width = size > kExtendedBytes + 1 ? data[kExtendedBytes + 1] % 64 : 10;
  CheckExtended(extended, separator, width);

  double value = 0;
  std::memcpy(&value, data, sizeof value);
  CheckShortWays(value, separator, width);
  return 0;
}
