#pragma once

#include <cstddef>
#include <string>

#include "io/Text.h"
#include "spectrum/Spectrum.h"

namespace quorvel::spectrum {

// Why a spectrum was refused, or a warning about one that was kept: the line it points
// at and what is wrong there.
struct Problem {
  std::size_t line = 0;
  std::string message;   // empty: none
  bool warning = false;  // the spectrum was kept all the same
};

// What the readers say of a spectrum beyond kMaxPoints, of a negative m/z, and of a line
// that runs on for more than LineReader::kLongestLine bytes with no byte at which it
// could be cut into pieces.
inline std::string TooManyPointsMessage() {
  return "the spectrum has more than " + std::to_string(kMaxPoints) + " points";
}
inline std::string NegativeMzMessage(double mz) {
  return "the m/z " + NumberText(mz) + " is below 0";
}
inline constexpr const char* kNoSeparatorMessage =
    "the line runs on for more than 65536 bytes without a blank or a separator";

// Reads the spectra of one file format, one at a time.
class FormatReader {
 public:
  virtual ~FormatReader() = default;

  // The next spectrum: true with a spectrum in `spectrum` (points as read, not yet
  // finished), or with a refusal in `problem` and `spectrum` to be dropped; false at the
  // end of the file. `problem` may also carry a warning for a spectrum read. `kind` says
  // what the file declares the spectrum's data to be.
  virtual bool Next(Spectrum& spectrum, Problem& problem, DataKind& kind) = 0;
  // Why a file that ends with no spectrum and no refusal gave none, where the format can
  // tell more than that it holds none; empty otherwise.
  virtual std::string WhyNone() const { return {}; }
  // Whether the spectrum last read ended only because the input did, where lines after
  // it could still have been part of it.
  virtual bool OpenAtEnd() const { return false; }
};

}  // namespace quorvel::spectrum
