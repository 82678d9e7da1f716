#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Options.h"
#include "TextBuffer.h"
#include "spectrum/Spectrum.h"
#include "spectrum/SpectrumReader.h"

namespace quorvel::cli {

// A stretch of spectra of --peaks as it is read, finished and made into text. What it
// holds is bounded by its points, not its spectra, and its text is made a piece at a
// time (AppendStretchText), so that a file of huge spectra costs no more memory than a
// library.
struct PeakStretch {
  std::vector<spectrum::Spectrum> spectra;
  std::vector<spectrum::DataKind> kinds;
  std::size_t count = 0;  // of `spectra`, those read
  bool first = false;     // its first spectrum is the output's first
  std::string messages;   // met before and while it was read
  TextBuffer text;
  std::string prefix;  // room for the fields each record of a spectrum repeats
  // Where its text has come to: a spectrum, and a point of it.
  std::size_t spectrum = 0;
  std::size_t point = 0;
};

// Whether ReadStretch finishes each spectrum as it reads it, while its points are in the
// core's cache, or leaves them to FinishStretch, on another thread.
enum class Finishing { kLater, kAsRead };

// Reads the next stretch from `reader` with the messages met: at most 256 spectra or
// about 2^20 points, and fewer where the messages held make the reader pause. False when
// there is nothing more, neither spectra nor messages.
bool ReadStretch(spectrum::SpectrumReader& reader, PeakStretch& stretch, Finishing finishing);

// Finishes the stretch's spectra and starts its text afresh (none of it made yet).
void FinishStretch(PeakStretch& stretch);

// The text made at once as a stretch is written. What is made beyond it is made as the
// text before it is written, into the same buffer, which so stays in the core's cache
// instead of going out to memory.
inline constexpr std::size_t kStretchText = std::size_t{64} << 10;

// Appends the stretch's text from where it has come to, until it is whole or holds `most`
// bytes or more; true once it is whole.
bool AppendStretchText(Format format, PeakStretch& stretch, std::size_t most);

// Reports the stretch's messages and writes its text, making what is left of it a piece
// at a time; then gives back the room of huge spectra and keeps that of the others.
void WriteStretch(Format format, PeakStretch& stretch);

// What --peaks writes before the first spectrum and after the last (`any`: spectra
// were written).
void WritePeaksStart(Format format);
void WritePeaksEnd(Format format, bool any);

}  // namespace quorvel::cli
