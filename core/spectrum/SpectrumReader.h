#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "FormatReader.h"
#include "Lines.h"
#include "Spectrum.h"

namespace quorvel::spectrum {

// Reads the spectra of a file one at a time, in bounded memory: a JCAMP-DX file, an MSP
// library or a MassBank record, or a plain peak list, told from the content. A spectrum
// that cannot be read is refused with a message "NAME:LINE: what is wrong" and the
// reader goes on with the next; a file that holds none of the formats (or binary data)
// gives one message and no spectra.
//   "##TITLE=x\n##PEAK TABLE=(XY..XY)\n41,100 43,50\n##END=" -> one spectrum of two points
//   "Name: x\nNum Peaks: 1\n41 100\n"                        -> one spectrum
//   "m/z;intensity\n41;100\n"                                -> one spectrum
class SpectrumReader {
 public:
  // `name` names the file in messages (its path as given).
  SpectrumReader(std::FILE* file, std::string name);
  ~SpectrumReader();
  SpectrumReader(const SpectrumReader&) = delete;
  SpectrumReader& operator=(const SpectrumReader&) = delete;

  // The next spectrum that could be read, finished (see Finish); false at the end. A
  // message for each one refused before it, and each warning, is in Messages(). Throws
  // Error when the file cannot be read.
  bool Next(Spectrum& spectrum);
  // The same without Finish: the caller finishes the spectrum, maybe on another thread,
  // with Finish(spectrum, saidContinuous).
  bool NextUnfinished(Spectrum& spectrum, bool& saidContinuous);
  // The messages since the last call, "NAME:LINE: what is wrong" (a warning with
  // "warning: " before what), emptied as they are taken.
  std::string TakeMessages();
  std::size_t Refused() const { return refused_; }
  // Whether each spectrum's record stands on its own, so that a reader started at its
  // offset (Spectrum::offset) reads it again: true for MSP libraries and MassBank
  // records, once the format has been told (after the first Next).
  bool RecordsStandAlone() const { return standAlone_; }

 private:
  void Tell();

  std::string name_;
  Lines lines_;
  std::unique_ptr<FormatReader> reader_;
  bool told_ = false;
  bool standAlone_ = false;
  std::size_t count_ = 0;  // spectra met, refused ones too
  std::size_t refused_ = 0;
  std::string messages_;
};

}  // namespace quorvel::spectrum
