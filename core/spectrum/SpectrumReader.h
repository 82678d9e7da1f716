#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "spectrum/FormatReader.h"
#include "spectrum/Lines.h"
#include "spectrum/Spectrum.h"

namespace quorvel::spectrum {

// Reads the spectra of a file one at a time, in bounded memory: a JCAMP-DX file, an MSP
// library or a MassBank record, or a plain peak list, told from the content. A spectrum
// that cannot be read is refused with a message "NAME:LINE: what is wrong" and the
// reader goes on with the next. The format is told from the first line that is not
// blank or a comment ("$$" of JCAMP-DX, "#" of MSP files and peak lists): a "##" label
// is JCAMP-DX wherever it comes after such lines; a key that names or counts a record
// (MspKeyOf: Name, COMPOUND_NAME, CH$NAME, ACCESSION, Num Peaks) among the first lines
// makes an MSP library or MassBank record; two columns of numbers make a peak list. A
// file that holds none of the formats (or binary data) gives one message naming what was
// expected and no spectra, and so does one from which nothing at all was read.
//   "##TITLE=x\n##PEAK TABLE=(XY..XY)\n41,100 43,50\n##END=" -> one spectrum of two points
//   "Name: x\nNum Peaks: 1\n41 100\n"                        -> one spectrum
//   "m/z;intensity\n41;100\n"                                -> one spectrum
// A file's name as the readers' messages show it: control bytes (a newline among them)
// escaped as \xHH, and cut after 255 bytes.
std::string ShownFileName(std::string_view name);

class SpectrumReader {
 public:
  // `name` names the file in messages (its path as given).
  SpectrumReader(std::FILE* file, const std::string& name);

  // A reader of one part of a file, so that the parts of a large library can be read
  // side by side. A part starts at a line's start, start.at in the file; its messages
  // name lines as in the whole file, and its spectra are numbered after start.spectra
  // (those met before it, refused ones too). kFirst is the file's start, whose format is
  // told from the part's first lines (which must hold those the whole file is told
  // from); kLater is a later part of an MSP library that starts where a record may
  // (LastRecordStart). Neither says that nothing was read, as the whole file's reader
  // does: the caller knows whether the file held more.
  enum class Part { kFirst, kLater };
  struct PartStart {
    LineStart at;
    std::size_t spectra = 0;
  };
  SpectrumReader(std::string_view bytes, const std::string& name, Part part, PartStart start);
  SpectrumReader(std::FILE* file, const std::string& name, Part part, PartStart start);
  ~SpectrumReader();
  SpectrumReader(const SpectrumReader&) = delete;
  SpectrumReader& operator=(const SpectrumReader&) = delete;

  // The next spectrum that could be read, finished (see Finish); false at the end. A
  // message for each one refused before it, and each warning, is in Messages(). Of the
  // messages held between two calls of TakeMessages the first kMessagesKept bytes are
  // kept, and the others counted in a last line. Throws Error when the file cannot be
  // read.
  bool Next(Spectrum& spectrum);
  // The same without Finish: the caller finishes the spectrum, maybe on another thread,
  // with Finish(spectrum, kind). False at the end, and also before it where the messages
  // held reach kMessagesHeld (a file whose records are all refused would otherwise gather
  // them all): TakeMessages then gives them, and the next call goes on. A call that
  // returns false with no messages to take is at the end.
  bool NextUnfinished(Spectrum& spectrum, DataKind& kind);
  // The messages since the last call, "NAME:LINE: what is wrong" (a warning with
  // "warning: " before what), emptied as they are taken.
  std::string TakeMessages();
  // The lines looked at to tell the format.
  static constexpr std::size_t kLinesToTell = 64;
  static constexpr std::size_t kMessagesHeld = std::size_t{1} << 16;
  static constexpr std::size_t kMessagesKept = std::size_t{1} << 20;
  std::size_t Refused() const { return refused_; }
  // Whether each spectrum's record stands on its own, so that a reader started at its
  // offset (Spectrum::offset) reads it again: true for MSP libraries and MassBank
  // records, once the format has been told (after the first Next).
  bool RecordsStandAlone() const { return standAlone_; }
  // Whether the spectrum last met ended only because the input did, where more lines
  // would have been part of it (see MspReader::OpenAtEnd): a part that ends so cannot be
  // read on its own.
  bool OpenAtEnd() const { return reader_ && reader_->OpenAtEnd(); }
  // The spectra met so far, refused ones too.
  std::size_t Met() const { return count_; }

 private:
  // A later part is an MSP library's, read from its first line.
  void StartPart(Part part);
  void Tell();
  void Say(std::size_t line, std::string_view message);
  // Next and NextUnfinished: with `pause`, false before the end too, where the messages
  // held reach kMessagesHeld.
  bool Read(Spectrum& spectrum, DataKind& kind, bool pause);

  std::string name_;  // as messages show it: control bytes escaped, cut
  Lines lines_;
  std::unique_ptr<FormatReader> reader_;
  bool told_ = false;
  bool standAlone_ = false;
  bool part_ = false;       // a part of a file, not the whole
  std::size_t before_ = 0;  // spectra met before the part
  std::size_t count_ = 0;   // spectra met, refused ones too
  std::size_t refused_ = 0;
  std::string messages_;
  std::size_t untold_ = 0;    // messages counted beyond kMessagesKept
  std::size_t toldLine_ = 0;  // the line the format was told from
  bool atEnd_ = false;
};

}  // namespace quorvel::spectrum
