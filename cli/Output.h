#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CandidateTable.h"
#include "Options.h"

namespace quorvel::cli {

// Write `block` to standard output whole, and flush it; each throws Error "Stream write
// error" when that fails (a full disk, a closed output).
void WriteStandardOutput(std::string_view block);
void FlushStandardOutput();

// Hands bytes to standard output in large blocks (WriteStandardOutput).
class OutputBuffer {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  void Append(std::string_view bytes);
  void Flush();  // writes what is buffered and flushes standard output

 private:
  std::string buffer_;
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
};

// Writes calculations one after another in one format:
//  - tab: the window's export records; in a batch each row is led by two fields, the
//    m* and M+ texts;
//  - csv: the header "mstar,mion,error,m1,m2,loss,mstar_pair", then one line per row,
//    m* and M+ as the shortest decimals that read back as the values read, the row's
//    numbers with three decimals and no padding, LF line ends;
//  - json: an array of objects {"mstar": text, "mion": text, "rows": [{"error": 0.002,
//    "m1": 386.000, "m2": 371.000, "loss": 15.000, "mstar_pair": 356.583}, ...]} with
//    "error": message added for a calculation that failed.
class CalculationWriter {
 public:
  CalculationWriter(Format format, bool batch, OutputBuffer& out);

  void Begin();
  void Write(const Calculation& calculation);
  void End();

 private:
  void WriteTab(const Calculation& calculation);
  void WriteCsv(const Calculation& calculation);
  void WriteJson(const Calculation& calculation);

  Format format_;
  bool batch_;
  OutputBuffer& out_;
  bool first_ = true;
};

// `text` as a JSON string, quotes included: quotes, backslashes and control characters
// escaped, bytes that are not UTF-8 replaced by U+FFFD.
//   a"b -> "a\"b";  tab -> "\t";  0x01 -> "\u0001"
std::string JsonString(std::string_view text);

}  // namespace quorvel::cli
