#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "io/LargeArray.h"
#include "search/CandidateSearch.h"

namespace quorvel {

// The result list shows its rows in ascending byte order of their whole text. Every
// accepted row starts with an error field of the same shape ("     0.ddd": the error
// is at most 0.5) and a TAB, and no two rows share an M1, so two rows compare by their
// error text and then by the text of their M1 field up to its decimal separator (the
// decimals of a whole mass are "000" in every row). A display key packs exactly that
// into one integer: the error in thousandths, then the M1 field's characters, four bits
// each, ranked by byte value. Comparing keys therefore compares rows as texts, also
// where that is not numeric order: fields wider than ten characters ("1000000.000"
// sorts before "999999.000", as '1' < '9') and negative masses ("   -12.000" before
// "    -4.000"). The key also gives M1 back, so it is all a result list needs to keep.
using DisplayKey = std::uint64_t;
using DisplayKeys = LargeVector<DisplayKey>;

class DisplayKeyCodec {
 public:
  // The M1 part of the last key made, for making the next one from it: the search hands
  // on its rows in increasing order of M1.
  struct Memo {
    double m1 = -1;       // the last non-negative M1, or -1
    DisplayKey part = 0;  // its part of the key
    int unitShift = 0;    // where its unit digit stands in the key
    unsigned unit = 9;    // that digit
  };

  // The separator is the one the rows are made with: printable ASCII, never a digit,
  // blank or minus (see ReadUserSeparators).
  explicit DisplayKeyCodec(char decimalSeparator);

  char separator() const { return separator_; }
  DisplayKey KeyOf(const Candidate& candidate) const;
  // The same key; a mass a few above the last one in the same decade takes the last
  // key's M1 part with its unit digit raised.
  DisplayKey KeyOf(const Candidate& candidate, Memo& memo) const;
  // The M1 of the row of `key`.
  std::int64_t ParentMassOf(DisplayKey key) const;

  // The error's thousandths stand above this bit: key >> kErrorShift.
  static constexpr int kErrorShift = 48;

 private:
  // The key's part for the M1 field.
  DisplayKey ParentMassKey(double m1, Memo& memo) const;

  static constexpr int kSymbolBits = 4;
  static constexpr int kSymbols = 12;  // the widest field, "-2147483647.", has twelve
  char separator_;
  std::array<std::uint8_t, 256> rank_{};  // 0 marks the end of the field
};

// Puts keys into display order.
void SortForDisplay(DisplayKeys& keys);

}  // namespace quorvel
