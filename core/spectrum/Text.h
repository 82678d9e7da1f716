#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::spectrum {

// The length of the UTF-8 sequence at the start of `text` (not empty), or 0 where none
// starts there: no overlong forms, surrogates or code points beyond U+10FFFF.
std::size_t Utf8Length(std::string_view text);

// `bytes` as UTF-8: unchanged where they are UTF-8 already, else each byte read as
// Latin-1. A byte-order mark at the start is dropped.
//   "Caf\xC3\xA9" -> "Café";  "Caf\xE9" -> "Café"
std::string Utf8OrLatin1(std::string_view bytes);

// Reads a decimal number at the start of `text` (an optional sign, digits with an
// optional point, an optional exponent), without locale; on success stores it, drops
// it from `text` and returns true. NaN, infinities, hex and numbers beyond the range
// of a double are no numbers here.
//   "12.5 7" -> 12.5, " 7" left;  "+3-4" -> 3, "-4" left;  "3.01749e+006" -> 3017490
bool TakeNumber(std::string_view& text, double& value);

// TakeNumber's quick way, inline for the readers' loops: a whole number of up to 15
// digits not followed by a point or an exponent. False, taking nothing, for any other
// text (which TakeNumber may still read).
inline bool TakeWholeNumber(const char*& p, const char* end, double& value) {
  const char* q = p;
  unsigned long long whole = 0;
  while (q != end && q - p < 15 && static_cast<unsigned char>(*q - '0') < 10) {
    whole = whole * 10 + static_cast<unsigned char>(*q - '0');
    ++q;
  }
  if (q == p || (q != end && (static_cast<unsigned char>(*q - '0') < 10 || *q == '.' || *q == 'e' ||
                              *q == 'E'))) {
    return false;
  }
  value = static_cast<double>(whole);
  p = q;
  return true;
}

// TakeNumber on the text from `p` to `end`, its quick way inline; on success `p` is
// moved past the number.
inline bool TakeNumberAt(const char*& p, const char* end, double& value) {
  if (TakeWholeNumber(p, end, value)) {
    return true;
  }
  std::string_view rest(p, static_cast<std::size_t>(end - p));
  if (!TakeNumber(rest, value)) {
    return false;
  }
  p = end - rest.size();
  return true;
}

// `text` without blanks, TABs and CRs at both ends.
std::string_view Trimmed(std::string_view text);

// Whether `a` and `b` are the same when letters are compared without case.
bool SameText(std::string_view a, std::string_view b);

}  // namespace quorvel::spectrum
