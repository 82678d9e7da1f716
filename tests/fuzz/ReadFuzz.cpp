// Fuzz target: reading a typed number. Every text is read by FloatFromFieldText and by
// an independent reading of the same rules built on the C library's strtod; the two
// must agree on the value (to the bit), on overflow, or on the refusal and its message.
// The field's two-decimal text of what was read must show no sign on zero and read
// back to within half a hundredth.
//
// Input: the first byte chooses the separators, the rest is the text.

#include <bit>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <locale.h>

#include "Errors.h"
#include "FuzzCheck.h"
#include "search/FieldNumber.h"

namespace {

using quorvel::NumberSeparators;

constexpr NumberSeparators kSeparators[] = {{'.', ','}, {',', '.'}, {'.', '\0'}, {'.', '\''}};

struct Reading {
  enum Kind { kValue, kOverflow, kRefused } kind = kValue;
  double value = 0;
  std::string cleaned;
};

bool Trimmed(unsigned char c) {
  return c <= 32 || c == 127;
}

// The rules as written: drop the first percent sign and every thousands separator; trim
// blanks and control characters at both ends; drop trailing signs, exponent letters and
// decimal separators; read what is left as a decimal number.
Reading ReadByTheRules(std::string_view text, NumberSeparators separators) {
  std::string s;
  const std::size_t percent = text.find('%');
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == percent || (separators.thousands != '\0' && text[i] == separators.thousands)) {
      continue;
    }
    s += text[i];
  }
  while (!s.empty() && Trimmed(static_cast<unsigned char>(s.front()))) {
    s.erase(0, 1);
  }
  while (!s.empty() && Trimmed(static_cast<unsigned char>(s.back()))) {
    s.pop_back();
  }
  while (!s.empty() && (s.back() == separators.decimal || s.back() == '+' || s.back() == '-' ||
                        s.back() == 'e' || s.back() == 'E')) {
    s.pop_back();
  }
  Reading reading;
  reading.cleaned = s;
  if (s.empty()) {
    return reading;
  }

  // mantissa [exponent]: a sign, digits and at most one separator with a digit
  // somewhere; then E or e, a sign and at least one digit.
  const std::size_t e = s.find_first_of("eE");
  const std::string mantissa = s.substr(0, e);
  const std::string exponent = e == std::string::npos ? "" : s.substr(e + 1);
  std::size_t m = (!mantissa.empty() && (mantissa[0] == '+' || mantissa[0] == '-')) ? 1 : 0;
  int digits = 0;
  int points = 0;
  std::string plain = mantissa.substr(0, m);
  for (; m < mantissa.size(); ++m) {
    const char c = mantissa[m];
    if (c >= '0' && c <= '9') {
      ++digits;
      plain += c;
    } else if (c == separators.decimal) {
      ++points;
      plain += '.';
    } else {
      digits = -1;
      break;
    }
  }
  bool valid = digits > 0 && points <= 1;
  if (e != std::string::npos) {
    std::size_t x = (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) ? 1 : 0;
    valid = valid && x < exponent.size() &&
            exponent.find_first_not_of("0123456789", x) == std::string::npos;
    plain += 'e';
    plain += exponent;
  }
  if (!valid) {
    reading.kind = Reading::kRefused;
    return reading;
  }

  static const locale_t posix = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const locale_t previous = uselocale(posix);
  errno = 0;
  char* end = nullptr;
  reading.value = std::strtod(plain.c_str(), &end);
  const bool overflow = errno == ERANGE && std::isinf(reading.value);
  uselocale(previous);
  QUORVEL_FUZZ_CHECK(end == plain.c_str() + plain.size());
  if (overflow) {
    reading.kind = Reading::kOverflow;
  }
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const NumberSeparators separators = kSeparators[data[0] % std::size(kSeparators)];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Reading expected = ReadByTheRules(text, separators);

  double value = 0;
  try {
    value = quorvel::FloatFromFieldText(text, separators);
  } catch (const quorvel::ConversionError& error) {
    QUORVEL_FUZZ_CHECK(expected.kind == Reading::kRefused);
    QUORVEL_FUZZ_CHECK(error.Message() ==
                       "'" + expected.cleaned + "' is not a valid floating point value");
    return 0;
  } catch (const quorvel::FloatingPointError& error) {
    QUORVEL_FUZZ_CHECK(expected.kind == Reading::kOverflow);
    QUORVEL_FUZZ_CHECK(error.Message() == "Floating point overflow");
    return 0;
  }
  QUORVEL_FUZZ_CHECK(expected.kind == Reading::kValue);
  QUORVEL_FUZZ_CHECK(std::bit_cast<std::uint64_t>(value) ==
                     std::bit_cast<std::uint64_t>(expected.value));

  const std::string shown = quorvel::TwoDecimalText(value, separators);
  const double again = quorvel::FloatFromFieldText(shown, separators);
  QUORVEL_FUZZ_CHECK(!(shown[0] == '-' && again == 0));
  QUORVEL_FUZZ_CHECK(std::fabs(again - value) <= 0.005 * (1 + 1e-12) + std::fabs(value) * 1e-15);
  return 0;
}
