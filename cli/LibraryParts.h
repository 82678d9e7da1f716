#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "TextBuffer.h"
#include "io/LineReader.h"
#include "spectrum/SpectrumReader.h"

namespace quorvel::cli {

// A part of a large MSP library, read on its own by a worker: its bytes, cut where a
// record starts, and what reading them found. The commands that read libraries so
// (--peaks, --search) keep what they make of a part beside these.
struct LibraryPart {
  TextBuffer bytes;
  std::size_t sequence = 0;
  LineReader::Start start;
  bool last = false;    // ends at the file's end
  std::size_t met = 0;  // spectra met, refused ones too
  std::size_t refused = 0;
  bool whole = false;  // read on its own: it holds no record cut at its end
  std::exception_ptr error;
  bool skipped = false;  // not passed on: from here on the file is read as a whole is
};

// The workers that read parts: more than a few buy nothing, as passing the parts on in
// order sets the pace.
std::size_t PartWorkers();

// Whether reading the file in parts may pay: a regular file of several parts, an MSP
// library (told from its first record), and more than one core. Leaves the file at its
// start.
bool WorthParts(std::FILE* file, const std::string& path);

// The parts of one library, read side by side and passed on in order (RunInOrder): Fill
// cuts the next part on the reading thread, Read reads one on a worker, and Number
// numbers it in order with the others. The reading in parts stops at the file's end, or
// at the first part that cannot be read on its own (a record that runs across its start,
// or no place to start one within 4 MB); After then says where the rest of the file is
// to be read in one pass.
class LibraryParts {
 public:
  LibraryParts(std::FILE* file, std::string path);

  // Reads the next part's bytes into `part`; false where there is none to be read so.
  bool Fill(LibraryPart& part);
  // Reads the part with `read`, given a reader of its bytes, and keeps what that found
  // (spectra met and refused, whether the part stands on its own, or the exception).
  void Read(LibraryPart& part, const std::function<void(spectrum::SpectrumReader&)>& read) const;
  // Numbers the part once those before it are: `base` (the spectra met before it, to add
  // to its spectra's indexes) and `any` (whether one of them was read). Waits for the
  // parts before it to be numbered. False where the part is not to be passed on; throws
  // what reading it threw.
  bool Number(LibraryPart& part, std::size_t& base, bool& any);

  // Where the rest of the file is to be read in one pass, once the parts are passed on.
  struct Rest {
    bool needed = false;
    spectrum::SpectrumReader::PartStart start;
  };
  Rest After() const;

 private:
  std::FILE* file_;
  std::string path_;
  std::string shown_;
  std::mutex mutex_;
  std::condition_variable numberedOne_;
  std::size_t numbered_ = 0;                // parts numbered, in order
  std::size_t stopAt_ = std::string::npos;  // the first part not read in parts
  std::size_t spectraBefore_ = 0;           // spectra met in the parts numbered
  bool anyBefore_ = false;                  // spectra read in them
  std::vector<LineReader::Start> starts_;   // of the parts cut so far
  // The filler's own: what was read after the last cut, and where it stands.
  std::string carried_;
  LineReader::Start next_;
  bool atEnd_ = false;
};

// A reader of the rest of the file, from where the parts stopped: the whole file where
// they stopped at its start (or it was not read in parts: Rest{true, {}}).
spectrum::SpectrumReader ReaderOfRest(std::FILE* file, const std::string& path,
                                      const LibraryParts::Rest& rest);

}  // namespace quorvel::cli
