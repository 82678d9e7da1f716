#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
// The same into `text`, keeping its room.
void AssignUtf8OrLatin1(std::string& text, std::string_view bytes);

// Reads a decimal number at the start of `text` (an optional sign, digits with an
// optional point, an optional exponent), without locale; on success stores it, drops
// it from `text` and returns true. NaN, infinities, hex and numbers beyond the range
// of a double are no numbers here.
//   "12.5 7" -> 12.5, " 7" left;  "+3-4" -> 3, "-4" left;  "3.01749e+006" -> 3017490
bool TakeNumber(std::string_view& text, double& value);

// TakeNumber for the ordinates and abscissae of a compressed (X++(Y..Y)) table, where
// letters are the compressed forms' characters: an exponent is read only where it is
// written with its sign ("E+03", "e-006"). The text stops before any other letter. False,
// with `outOfRange` set for a number of good form beyond the range of a double.
//   "35625E77J6" -> 35625, "E77J6" left;  "12E5" -> 12, "E5" left
//   "1.5E+03 7"  -> 1500, " 7" left;      "3.01749e+006" -> 3017490
bool TakeAsdfNumber(std::string_view& text, double& value, bool& outOfRange);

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

// The value of the `digits` (1 to 7) decimal digits that start `bytes`, eight bytes of
// text read in the machine's order made little-endian.
inline std::uint32_t DigitsValue(std::uint64_t bytes, int digits) {
  // The digits moved to the high bytes, zeros before them; then pairs, fours and eights
  // of digits are joined by multiplication.
  std::uint64_t v = (bytes << (8 * (8 - digits))) & 0x0F0F0F0F0F0F0F0F;
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
  v = ((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
  return static_cast<std::uint32_t>(v);
}

// Eight bytes of text at `p` as a number whose lowest byte is the first.
inline std::uint64_t LittleEndianBytes(const char* p) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, p, 8);
  if constexpr (std::endian::native != std::endian::little) {
    bytes = __builtin_bswap64(bytes);
  }
  return bytes;
}

// A whole number of one to seven digits at `p`, read from the eight bytes there at once
// (false, taking nothing, where fewer than eight are left, for a longer number, or one
// followed by a point or an exponent: TakeNumberAt reads those).
inline bool TakeShortWholeNumber(const char*& p, const char* end, double& value) {
  if (end - p < 8) {
    return false;
  }
  const std::uint64_t bytes = LittleEndianBytes(p);
  // A byte is a digit where its high half is 3 and its low half at most 9. A carry of
  // the sum goes only into bytes after a byte that is no digit, which are not looked at.
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
  const std::uint64_t highThree = (bytes & kHigh) ^ 0x3030303030303030;
  const std::uint64_t lowAbove9 = ((bytes + 0x0606060606060606) & kHigh) ^ 0x3030303030303030;
  const std::uint64_t notDigit = highThree | lowAbove9;
  if (notDigit == 0) {
    return false;  // eight digits or more
  }
  const int digits = std::countr_zero(notDigit) / 8;
  const char next = p[digits];
  if (digits == 0 || next == '.' || next == 'e' || next == 'E') {
    return false;
  }
  value = static_cast<double>(DigitsValue(bytes, digits));
  p += digits;
  return true;
}

// TakeNumber on the text from `p` to `end`, its quick ways inline; on success `p` is
// moved past the number.
inline bool TakeNumberAt(const char*& p, const char* end, double& value) {
  if (TakeShortWholeNumber(p, end, value) || TakeWholeNumber(p, end, value)) {
    return true;
  }
  std::string_view rest(p, static_cast<std::size_t>(end - p));
  if (!TakeNumber(rest, value)) {
    return false;
  }
  p = end - rest.size();
  return true;
}

// ASCII letters and digits, without the locale's: the formats' keys and labels are
// ASCII, whatever the language of the machine.
constexpr bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The start of `text` as a message quotes it: its first `longest` bytes, with "..." after
// them where it is longer, and control bytes written as \xHH (a TAB too), so that none
// reaches a terminal raw.
//   "41\0 100" -> "41\x00 100"
std::string Shown(std::string_view text, std::size_t longest);

// A number of a file as a message shows it: the shortest text that reads back the same.
//   0.5 -> "0.5";  1e300 -> "1e+300";  -5 -> "-5"
std::string NumberText(double value);
// `value` with `decimals` decimals and "." for the point: (84.4087, 3) -> "84.409".
std::string FixedText(double value, int decimals);

// `text` without blanks, TABs and CRs at both ends.
std::string_view Trimmed(std::string_view text);

// Whether `a` and `b` are the same when letters are compared without case.
bool SameText(std::string_view a, std::string_view b);

}  // namespace quorvel::spectrum
