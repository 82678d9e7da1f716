#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "io/LineReader.h"

namespace quorvel::cli {

// One calculation of a batch: its line's number (from 1) and the texts of m* and M+, or
// the reason the line does not hold them.
struct BatchLine {
  std::size_t number = 0;
  std::string mstar;
  std::string mion;
  std::string problem;  // empty: the two texts are there
};

// Reads a batch line by line, holding one line at a time. A line ends in LF or CR LF.
// Blank lines and lines starting with "#" are skipped, and so is the first line with
// `skipHeader`. m* and M+ are separated by a TAB, or else by blanks. A line longer than
// LineReader::kLongestLine is a problem, read through in bounded memory:
//   "356.58\t386"      -> "356.58", "386"
//   "356,58   1.386"   -> "356,58", "1.386"
//   "356.58"           -> problem "expected m* and M+ separated by a TAB or blanks"
//   200 MB of digits   -> problem "the line is longer than 65536 bytes"
class BatchInput {
 public:
  // `name` names the input in messages ("file peaks.txt", "standard input"). With
  // `mionOptional` a line may hold m* alone; its M+ text is then "".
  BatchInput(std::FILE* file, std::string name, bool skipHeader, bool mionOptional = false);

  // The next calculation's line; false at the end of the input. Throws Error ("Cannot
  // read NAME: reason") when the input cannot be read.
  bool Next(BatchLine& line);

 private:
  LineReader reader_;
  bool skipHeader_;
  bool mionOptional_;
};

}  // namespace quorvel::cli
