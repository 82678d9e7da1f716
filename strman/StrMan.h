#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FixedFormat.h"
#include "RegionalSettings.h"

namespace quorvel {

// The mask of every number in a result row: all integer digits, three decimals.
inline constexpr std::string_view kNumberMask = "##0.000";

// Turns numbers into text of a fixed minimum width so that result rows line up.
// Stateless: both operations depend on their arguments alone (and on the process-wide
// decimal separator, read at each call).
class TStringManager {
 public:
  // Fills `text` up to |width| characters with `fill`. A negative width puts the fill
  // on the left (right-aligns), a positive one on the right; a text as long as the
  // field or longer is returned unchanged. Every 16-bit width is accepted.
  //   ("", -3, '*')    -> "***"
  //   ("ab", -4, ' ')  -> "  ab"
  //   ("ab", 4, ' ')   -> "ab  "
  //   ("abcdefg", 5)   -> "abcdefg"
  std::string PadToWidth(std::string_view text, std::int16_t width, char fill) const;

  // Formats `value` by `mask`, then fills it up to |width| characters. Here a positive
  // width right-aligns and a negative one left-aligns: the reverse of PadToWidth.
  // Width 0 adds nothing. The only mask understood is "##0.000" (see FormatFixed3); a
  // mask that cannot be formatted gives an empty text, filled as usual, and is not
  // reported. Width -32768 has no 16-bit negation and throws RangeError
  // ("Range check error").
  //   ("##0.000", 10, 386, ' ')  -> "   386.000"
  //   ("##0.000", -10, 386, ' ') -> "386.000   "
  //   ("##0.000", 0, 386, ' ')   -> "386.000"
  //   ("#,##", 10, 386, ' ')     -> "          "
  std::string FormatFloatPadded(std::string_view mask, std::int16_t width, long double value,
                                char fill, char decimalSeparator = DecimalSeparator()) const;

  // The fixed-width number field, FormatFloatPadded("##0.000", kNumberFieldWidth, value,
  // ' '), written to `out`, which must hold kNumberFieldCapacity bytes; returns its
  // length. Result rows are made of millions of these.
  static constexpr std::size_t kNumberFieldWidth = 10;
  static constexpr std::size_t kNumberFieldCapacity = 48;
  static_assert(kNumberFieldWidth + kFixed3Capacity <= kNumberFieldCapacity);
  // A double gives the field of its exact long double widening.
  std::size_t PutNumberField(char* out, long double value, char decimalSeparator) const;
  std::size_t PutNumberField(char* out, double value, char decimalSeparator) const;
};

// The program's one string manager.
extern const TStringManager StringManager;

}  // namespace quorvel
