#include "DisplayOrder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "StrMan.h"

namespace quorvel {
namespace {

constexpr std::int16_t kFieldWidth = 10;

std::string Field(long double value, char separator) {
  return StringManager.FormatFloatPadded(kNumberMask, kFieldWidth, value, ' ', separator);
}

}  // namespace

DisplayKeyCodec::DisplayKeyCodec(char decimalSeparator) : separator_(decimalSeparator) {
  std::string alphabet = " -0123456789";
  alphabet.push_back(separator_);
  std::sort(alphabet.begin(), alphabet.end(),
            [](char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); });
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    rank_[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i + 1);
    symbol_[i + 1] = alphabet[i];
  }
}

DisplayKey DisplayKeyCodec::KeyOf(const Candidate& candidate) const {
  const std::string error = Field(candidate.error, separator_);
  if (error.size() != static_cast<std::size_t>(kFieldWidth) || error.compare(0, 6, "     0") != 0 ||
      error[6] != separator_) {
    throw std::logic_error("unexpected error field '" + error + "'");
  }
  // The error field's digits after the separator, "0dd", as a number of thousandths.
  const DisplayKey thousandths = static_cast<DisplayKey>(error[7] - '0') * 100 +
                                 static_cast<DisplayKey>(error[8] - '0') * 10 +
                                 static_cast<DisplayKey>(error[9] - '0');

  const std::string m1 = Field(candidate.m1, separator_);
  DisplayKey packed = 0;
  int used = 0;
  for (const char c : m1) {
    if (used == kSymbols) {
      throw std::logic_error("M1 field too wide for a display key: '" + m1 + "'");
    }
    packed = (packed << kSymbolBits) | rank_[static_cast<unsigned char>(c)];
    ++used;
    if (c == separator_) {
      break;
    }
  }
  packed <<= kSymbolBits * (kSymbols - used);
  return (thousandths << (kSymbolBits * kSymbols)) | packed;
}

double DisplayKeyCodec::ParentMassOf(DisplayKey key) const {
  double magnitude = 0;
  bool negative = false;
  for (int i = kSymbols - 1; i >= 0; --i) {
    const char c = symbol_[(key >> (kSymbolBits * i)) & 0xF];
    if (c == separator_) {
      break;
    }
    if (c == '-') {
      negative = true;
    } else if (c >= '0' && c <= '9') {
      magnitude = magnitude * 10 + (c - '0');
    }
  }
  return negative ? -magnitude : magnitude;
}

void SortForDisplay(std::vector<DisplayKey>& keys) { std::sort(keys.begin(), keys.end()); }

}  // namespace quorvel
