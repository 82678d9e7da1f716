#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "CandidateTable.h"
#include "Options.h"
#include "Peaks.h"
#include "RowMaker.h"

namespace quorvel::cli {

// Write `block` to standard output whole, and flush it; each throws Error "Stream write
// error" when that fails (a full disk, a closed output).
void WriteStandardOutput(std::string_view block);
void FlushStandardOutput();

// Writes "quorvel-calc: <message>" and a line end to standard error, the message whole
// whatever bytes it holds.
void Report(std::string_view message);

// Report(message) after what was written to standard output so far, so that the two
// streams tell the same story. The message is written even where standard output can no
// longer be written (a full disk); that failure is then thrown on afterwards ("Stream
// write error").
void ReportAfterOutput(std::string_view message);

// Bytes of output in the making. Unlike a string it does not clear the room it gains,
// so that rows are written straight into it.
class TextBuffer {
 public:
  // Room for at least `size` more bytes, to be counted in by Used().
  char* Room(std::size_t size);
  void Used(std::size_t size) { size_ += size; }
  void Append(std::string_view bytes);
  std::string_view View() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  void Clear() { size_ = 0; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// One calculation as the output shows it: the texts of m* and M+ as written (cleaned
// as AsFloat cleans them), the values read, the rows found (with "." as decimal
// separator for CSV and JSON) and, for a calculation that failed, its message.
struct Calculation {
  std::string mstarText;
  std::string mionText;
  double mstar = 0;
  double mion = 0;
  const CandidateTable* rows = nullptr;  // null where the masses could not be read
  std::string error;                     // empty: none

  std::size_t size() const { return rows == nullptr ? 0 : rows->size(); }
};

// The text of calculations in one format, made a stretch of rows at a time:
//  - tab: the window's export records; in a batch each row is led by two fields, the
//    m* and M+ texts;
//  - csv: the header "mstar,mion,error,m1,m2,loss,mstar_pair", then one line per row,
//    m* and M+ as the shortest decimals that read back as the values read, the row's
//    numbers with three decimals and no padding, LF line ends;
//  - json: an array of objects {"mstar": text, "mion": text, "rows": [{"error": 0.002,
//    "m1": 386.000, "m2": 371.000, "loss": 15.000, "mstar_pair": 356.583}, ...]} with
//    "error": message added for a calculation that failed.
// With `masses` (a spectrum's) each row gets two more fields, the intensities of M1 and
// M2 in per cent of the base peak with one decimal, empty (JSON null) where the spectrum
// has no peak there: TAB fields, the CSV columns "m1_intensity" and "m2_intensity", the
// JSON members of the same names. With `losses` each row then ends in one more field,
// LossField of its loss: a TAB field, the CSV column "loss_hint", the JSON member
// "loss_hint".
// Every method is const: threads share one.
class CalculationFormat {
 public:
  CalculationFormat(Format format, bool batch, bool losses = false,
                    const spectrum::WholeMasses* masses = nullptr)
      : format_(format), batch_(batch), losses_(losses), masses_(masses) {}

  // What stands before the first calculation, and after the last.
  void Begin(TextBuffer& out) const;
  void End(bool none, TextBuffer& out) const;
  // Rows [begin, end) of `calculation`. The first stretch (begin 0) opens the
  // calculation and the last (end its size) closes it; a calculation without rows is
  // one stretch, from 0 to 0. `first` tells whether it is the output's first calculation.
  void AppendRows(const Calculation& calculation, bool first, std::size_t begin, std::size_t end,
                  TextBuffer& out) const;
  // About how many bytes a row of `calculation` takes: its numbers and what a batch
  // writes before each (the line's texts, in tab).
  std::size_t RowSize(const Calculation& calculation) const;

 private:
  void AppendTab(const Calculation& calculation, std::size_t begin, std::size_t end,
                 TextBuffer& out) const;
  void AppendCsv(const Calculation& calculation, std::size_t begin, std::size_t end,
                 TextBuffer& out) const;
  void AppendJson(const Calculation& calculation, bool first, std::size_t begin, std::size_t end,
                  TextBuffer& out) const;
  // Rows [begin, end) made in `shape`, each a line: `prefix`, the row, CR LF or LF.
  void AppendLines(const Calculation& calculation, std::size_t begin, std::size_t end,
                   std::string_view prefix, const RowShape& shape, bool crlf,
                   TextBuffer& out) const;
  // The intensity fields, then the loss field, of `row` where they are asked for, at
  // `p`; returns the end.
  char* PutExtraFields(const Candidate& row, char* p) const;
  // Room for the intensity and loss fields of a row, with what stands around them.
  static constexpr std::size_t kExtraFieldsCapacity = 256;

  Format format_;
  bool batch_;
  bool losses_;
  const spectrum::WholeMasses* masses_;
};

// `text` as a JSON string, quotes included: quotes, backslashes and control characters
// escaped, bytes that are not UTF-8 replaced by U+FFFD.
//   a"b -> "a\"b";  tab -> "\t";  0x01 -> "\u0001"
std::string JsonString(std::string_view text);

// `value` with one decimal and `separator` for its point: 45.25 -> "45.3" (ties away
// from zero are not promised: the binary value decides).
std::string OneDecimal(double value, char separator);

}  // namespace quorvel::cli
