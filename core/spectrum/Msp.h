#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spectrum/FormatReader.h"
#include "spectrum/Lines.h"

namespace quorvel::spectrum {

// The key of a "Key: value" line of an MSP or MassBank record, lower case without
// blanks, with its value trimmed in `value`; "" for a line that is none.
//   "Num Peaks: 12" -> "numpeaks", value "12";  "CH$NAME: x" -> "ch$name"
// The key is written into `room` (its first bytes, where it is longer) and viewed there,
// so that no line allocates.
using KeyRoom = std::array<char, 16>;
std::string_view MspKey(std::string_view text, std::string_view& value, KeyRoom& room);

// The fields of an MSP or MassBank record that the readers use.
enum class MspField {
  kNone,
  kName,       // the record's title
  kOtherName,  // its title where no kName gives one
  kAccession,  // MassBank's: the title where no name is given
  kFormula,
  kMw,
  kNumPeaks,    // MSP's count, whose pairs start on the next line
  kPeakCount,   // MassBank's PK$NUM_PEAK, whose peaks follow PK$PEAK
  kPeaks,       // MassBank's PK$PEAK: the peak lines that follow hold three numbers
  kAnnotation,  // MassBank's PK$ANNOTATION: the indented lines that follow are no peaks
};
// The field a key as MspKey gives it stands for, in the spellings libraries write (keys
// are compared in lower case, blanks dropped):
//   kName       "Name:", "NAME:", "name:"
//   kOtherName  "COMPOUND_NAME:", "compound_name:" (MS-DIAL and GNPS exports), "CH$NAME:"
//   kAccession  "ACCESSION:"
//   kFormula    "Formula:", "FORMULA:", "CH$FORMULA:"
//   kMw         "MW:"
//   kNumPeaks   "Num Peaks:", "NUM PEAKS:", "Num peaks:", "NUM_PEAKS:"
//   kPeakCount  "PK$NUM_PEAK:";  kPeaks  "PK$PEAK:";  kAnnotation  "PK$ANNOTATION:"
// and kNone for any other key.
MspField MspKeyOf(std::string_view key);

// The numbers of a line made only of numbers and separators (blanks, TABs, ",", ";",
// ":", brackets), with text in double quotes (peak annotations) left out; false for any
// other line. With `quoteOpen`, for the pieces of a long line: the text starts inside a
// quote where it is set, it is set where the text ends inside one, and a piece without
// numbers is no failure.
//   "55 120; 56 44;"       -> 55 120 56 44
//   "(41,999) (43 12)"     -> 41 999 43 12
//   "41:999 42:10"         -> 41 999 42 10
//   "41 999 \"C3H5+, p\""  -> 41 999
//   "Name: x"              -> false
bool PeakLineNumbers(std::string_view text, std::vector<double>& numbers,
                     bool* quoteOpen = nullptr);

// The start of the last line of `bytes`, after the first, at which an MSP record may
// start: a line after an empty line in the last 64 KB, else one that begins with "Name:"
// (MspKeyOf's kName); npos where there is none. A reader started there reads the records that
// follow as one reading the whole text does, unless the record before ran on to that line without a
// peak, which MspReader::OpenAtEnd then tells.
std::size_t LastRecordStart(std::string_view bytes);

// Points gathered from plain peak lines before they join a spectrum's.
using PlainBatch = std::array<Point, 512>;

// Reads the NIST MSP text format and its variants, and MassBank records. A record is a
// run of "Key: value" lines (any order and case; the fields of MspKeyOf are used) and of
// peak lines (pairs of m/z and intensity, as many a line as it holds). It ends at a blank
// line after its peaks, at a key line after its peaks, or at "//". A count of 0 leaves
// nothing to follow its "Num Peaks: 0" line, so the record stops there and any field
// below it opens the next record. A second "Name:" before any peak starts a
// record too. MassBank's "PK$PEAK" lines hold m/z, intensity and relative intensity. A
// count that the peaks read do not match is a warning, not a refusal. The peaks of an MSP
// record are a list of peaks (centroids), however close their m/z; a MassBank record does
// not say, and is judged by the points' shape (LooksLikeProfile).
class MspReader : public FormatReader {
 public:
  explicit MspReader(Lines& lines) : lines_(lines), batch_(std::make_unique<PlainBatch>()) {}

  bool Next(Spectrum& spectrum, Problem& problem, DataKind& kind) override;
  // True where the record last read (refused ones too) ended at the input's end before
  // any peak line, so that lines after it could still have been part of it. A record
  // ended by a blank line, "//", a count of 0 or a field after its peaks, or by the
  // input's end after its peaks, is whole whatever would follow.
  bool OpenAtEnd() const override { return openAtEnd_; }

 private:
  Lines& lines_;
  bool openAtEnd_ = false;
  std::vector<double> numbers_;
  std::unique_ptr<PlainBatch> batch_;  // room for the points of plain peak lines
};

// Reads a plain peak list: two columns of m/z and intensity (more columns are left
// out), separated by a TAB, ";", "," or blanks, told from the first line of numbers,
// after an optional header line. A decimal comma is read where the separator is not a
// comma; a number that may hold a thousands separator ("1,234") is refused. The whole
// file is one spectrum, a list of peaks (centroids).
class PeakListReader : public FormatReader {
 public:
  explicit PeakListReader(Lines& lines) : lines_(lines) {}

  bool Next(Spectrum& spectrum, Problem& problem, DataKind& kind) override;

 private:
  Lines& lines_;
  bool done_ = false;
};

}  // namespace quorvel::spectrum
