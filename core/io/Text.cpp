/*
 * Turns the bytes of a spectrum file into UTF-8 text and doubles, and values back into text for
 * messages. The number readers work on a view that they shorten from the front only on success, so
 * a caller can try another form at the same place after a false. TakeAsdfNumber first measures how
 * far its number goes and then lets TakeNumber convert just that stretch. Nothing here keeps state
 * between calls.
 */
#include "io/Text.h"

#include <cstdio>

#include <algorithm>
#include <charconv>

namespace quorvel::spectrum {
namespace {

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = Utf8Length(text);
    if (length == 0) {
      return false;
    }
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace

std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  if (lead < 0x80) {
    return 1;
  }
  // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms, and
  // leads above 0xF4 would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return 0;
    }
  }
  // These four leads allow only part of the range of second bytes: below it E0 and F0 would be
  // overlong, above it ED would give a surrogate and F4 a code point past U+10FFFF.
  const unsigned char second = byte(1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

std::string Utf8OrLatin1(std::string_view bytes) {
  std::string text;
  AssignUtf8OrLatin1(text, bytes);
  return text;
}

void AssignUtf8OrLatin1(std::string& text, std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
  }
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || IsUtf8(bytes)) {
    text.assign(bytes);
    return;
  }
  // `bytes` must not point into `text` here, as it is still read while `text` is overwritten. Two
  // bytes for each one is the most the loop can write.
  text.clear();
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      // The top two bits go into the lead and the low six into the second byte: E9 gives C3 A9.
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
}

bool TakeNumber(std::string_view& text, double& value) {
  {
    const char* p = text.data();
    if (TakeWholeNumber(p, text.data() + text.size(), value)) {
      text.remove_prefix(static_cast<std::size_t>(p - text.data()));
      return true;
    }
  }
  // std::from_chars takes no "+", so the sign is read here. Asking for a digit, or a point and a
  // digit, next then refuses "+-5", "inf" and "nan", which it would otherwise see.
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const bool digitFirst = at < text.size() && text[at] >= '0' && text[at] <= '9';
  const bool pointFirst =
      at + 1 < text.size() && text[at] == '.' && text[at + 1] >= '0' && text[at + 1] <= '9';
  if (!digitFirst && !pointFirst) {
    return false;
  }
  double magnitude = 0;
  const char* begin = text.data() + at;
  const auto [end, error] =
      std::from_chars(begin, text.data() + text.size(), magnitude, std::chars_format::general);
  // Beyond the range of a double (or below it) is no number of a spectrum.
  if (error != std::errc()) {
    return false;
  }
  value = negative ? -magnitude : magnitude;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool TakeAsdfNumber(std::string_view& text, double& value, bool& outOfRange) {
  outOfRange = false;
  // The number's extent: sign, digits and point, and an exponent only with its sign.
  std::size_t at = 0;
  const auto digit = [&](std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    ++at;
  }
  // Points are not counted: "1.2.3" is measured whole, TakeNumber leaves ".3" of it, and the
  // number is refused.
  while (digit(at) || (at < text.size() && text[at] == '.')) {
    ++at;
  }
  // Without a sign and a digit after it the letter stays in the text: "12E5" stops after "12".
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E') && at + 1 < text.size() &&
      (text[at + 1] == '+' || text[at + 1] == '-') && digit(at + 2)) {
    at += 2;
    while (digit(at)) {
      ++at;
    }
  }
  // A copy of the view, so that `text` stays whole when the number is refused.
  std::string_view number = text.substr(0, at);
  if (!TakeNumber(number, value) || !number.empty()) {
    // A number of good form that no double holds.
    double magnitude = 0;
    const std::size_t sign = at != 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const char* begin = text.data() + sign;
    const auto [end, error] = std::from_chars(begin, text.data() + at, magnitude);
    // from_chars moves past a well-formed number even when it is out of range, so "1E+999" reaches
    // the end of the stretch and sets the flag.
    outOfRange = error == std::errc::result_out_of_range && end == text.data() + at;
    return false;
  }
  text.remove_prefix(at);
  return true;
}

std::string Shown(std::string_view text, std::size_t longest) {
  std::string shown;
  // `longest` counts bytes of the input; a control byte takes four characters in the result.
  for (const char c : text.substr(0, longest)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += c;
    }
  }
  return text.size() > longest ? shown + "..." : shown;
}

std::string NumberText(double value) {
  // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308".
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Bytes outside ASCII must match exactly, since AsciiLower leaves them alone.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

std::string FixedText(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace quorvel::spectrum
