#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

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
// `skipHeader`. m* and M+ are separated by a TAB, or else by blanks:
//   "356.58\t386"      -> "356.58", "386"
//   "356,58   1.386"   -> "356,58", "1.386"
//   "356.58"           -> problem "expected m* and M+ separated by a TAB or blanks"
class BatchInput {
 public:
  BatchInput(std::FILE* file, bool skipHeader);
  BatchInput(const BatchInput&) = delete;
  BatchInput& operator=(const BatchInput&) = delete;
  ~BatchInput();

  // The next calculation's line; false at the end of the input. Throws Error when the
  // input cannot be read.
  bool Next(BatchLine& line);

 private:
  std::FILE* file_;
  bool skipHeader_;
  std::size_t number_ = 0;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
};

}  // namespace quorvel::cli
