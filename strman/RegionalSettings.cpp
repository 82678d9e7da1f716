#include "RegionalSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace quorvel {
namespace {

NumberSeparators current;

bool UsableSeparator(const char* text) {
  if (text == nullptr || std::strlen(text) != 1) {
    return false;
  }
  const char c = text[0];
  const bool printable = c > ' ' && c < 127;
  return printable && std::strchr("0123456789+-eE", c) == nullptr;
}

}  // namespace

NumberSeparators ReadUserSeparators() {
  NumberSeparators result;
  // An empty name makes newlocale() follow LC_ALL, LC_NUMERIC and LANG in that order.
  locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) {
    return result;
  }
  const char* decimal = nl_langinfo_l(RADIXCHAR, user);
  if (UsableSeparator(decimal)) {
    result.decimal = decimal[0];
  }
  const char* thousands = nl_langinfo_l(THOUSEP, user);
  if (UsableSeparator(thousands) && thousands[0] != result.decimal) {
    result.thousands = thousands[0];
  }
  freelocale(user);
  return result;
}

namespace {
// The decimal separator of the numbers in messages; '\0' while it follows DecimalSeparator.
char messageSeparator = '\0';
}  // namespace

NumberSeparators CurrentSeparators() {
  return current;
}

void SetCurrentSeparators(NumberSeparators separators) {
  current = separators;
}

char DecimalSeparator() {
  return current.decimal;
}

void SetMessageSeparator(char separator) {
  messageSeparator = separator;
}

char MessageSeparator() {
  return messageSeparator != '\0' ? messageSeparator : current.decimal;
}

}  // namespace quorvel
