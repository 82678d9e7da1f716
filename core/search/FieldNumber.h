#pragma once

#include <string>
#include <string_view>

#include "RegionalSettings.h"

namespace quorvel {

// Reads the number typed into a numeric field, as the field's AsFloat does:
//  1. the first percent sign and every thousands separator are dropped;
//  2. blanks and control characters (codes 0 to 32 and 127) are trimmed at both ends;
//  3. trailing plus signs, minus signs, letters E or e and decimal separators are
//     dropped one by one;
//  4. the rest must be a decimal number: an optional sign, digits with at most one
//     decimal separator, and an optional exponent (E or e, optional sign, digits).
// A text that is blank after step 3 reads as 0. Anything else, "nan", "inf" and hex
// included, throws ConversionError "'%s' is not a valid floating point value" with the
// text of step 3 in place of %s. A number beyond the double range throws
// FloatingPointError "Floating point overflow"; one too small for it reads as 0 of its
// sign. Otherwise the value is the double nearest to the number written, however many
// digits it has and however large its exponent.
//   " 1,234.5 " (en_US)   -> 1234.5
//   "12,5%"     (de_DE)   -> 12.5
//   "7e+"                 -> 7
//   "+"                   -> 0
//   "0.01e-9223372036854775808" -> 0
//   "10e9223372036854775807"    -> "Floating point overflow"
//   "abc"                 -> "'abc' is not a valid floating point value"
double FloatFromFieldText(std::string_view text, NumberSeparators separators);

// The text of step 3 above: what FloatFromFieldText reads, and names in its message.
//   " 1,234.5 " (en_US) -> "1234.5";  "7e+" -> "7"
std::string CleanedFieldText(std::string_view text, NumberSeparators separators);

// FloatFromFieldText of a text already cleaned: FloatFromFieldText(text) is
// FloatFromCleanedText(CleanedFieldText(text)).
double FloatFromCleanedText(const std::string& cleaned, NumberSeparators separators);

// The text a numeric field shows for `value`: fixed-point, rounded to two decimals (the
// library's correct rounding of the binary value), the decimal separator, no grouping.
// A number that shows as zero has no sign.
//   356.58 -> "356.58";  386 -> "386.00";  0.005 -> "0.01";  -0.001 -> "0.00"
std::string TwoDecimalText(double value, NumberSeparators separators);

}  // namespace quorvel
