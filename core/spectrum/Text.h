#pragma once

#include <string>
#include <string_view>

namespace quorvel::spectrum {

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

// `text` without blanks, TABs and CRs at both ends.
std::string_view Trimmed(std::string_view text);

// Whether `a` and `b` are the same when letters are compared without case.
bool SameText(std::string_view a, std::string_view b);

}  // namespace quorvel::spectrum
