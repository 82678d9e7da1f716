#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "Options.h"
#include "RecordFormat.h"
#include "TextBuffer.h"
#include "chemistry/LossFormulas.h"
#include "search/CandidateTable.h"
#include "search/RowMaker.h"
#include "spectrum/Peaks.h"
#include "transition/ChargeRows.h"

namespace quorvel::cli {

// One calculation as the output shows it: the texts of m* and M+ as written (cleaned
// as AsFloat cleans them), the values read, the rows found (with "." as decimal
// separator for CSV and JSON), with --charges those of every charge case, and for a
// calculation that failed its message.
struct Calculation {
  std::string mstarText;
  std::string mionText;
  double mstar = 0;
  double mion = 0;
  const CandidateTable* rows = nullptr;  // null where the masses could not be read
  const ChargeRows* charges = nullptr;   // with --charges: the rows to write, rows among them
  std::string error;                     // empty: none

  std::size_t size() const {
    return charges != nullptr ? charges->size() : rows == nullptr ? 0 : rows->size();
  }
};

// What the rows carry beyond their five numbers, in this order:
//  - with `charges`, z1 and z2: "1" and "1" for the singly charged search's rows;
//  - with `masses` (a spectrum's), the intensities of M1 and M2 in per cent of the base
//    peak with one decimal, empty (JSON null) where the spectrum has no peak there;
//  - with `losses`, what the loss may be: LossField of M1 - M2; with a spectrum whose
//    formula is known (`molecule`), HeldLossField; with `massTolerance` and a spectrum
//    whose peaks at M1 and M2 both have a measured m/z (not a whole number), the
//    formulas within the tolerance of the measured loss (LossFormulaField).
struct RowFields {
  bool charges = false;
  const spectrum::WholeMasses* masses = nullptr;
  bool losses = false;
  const spectrum::Composition* molecule = nullptr;
  std::optional<spectrum::MassTolerance> massTolerance;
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
// The fields of RowFields follow as TAB fields, the CSV columns "z1", "z2",
// "m1_intensity", "m2_intensity" and "loss_hint", and JSON members of those names.
// Every method is const: threads share one.
class CalculationFormat {
 public:
  CalculationFormat(Format format, bool batch, RowFields fields = {});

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
  // What leads a row that repeats its calculation's m* and M+ (tab in a batch, CSV).
  std::string Prefix(const std::string& mstar, const std::string& mion) const;
  // Rows [begin, end), each led by `prefix` and closed as the format closes a record.
  void AppendLines(const Calculation& calculation, std::size_t begin, std::size_t end,
                   std::string_view prefix, TextBuffer& out) const;
  // The fields of RowFields for the row M1 -> M2 in `charges`, at `p`; returns the end.
  char* PutMoreFields(double m1, double m2, Charges charges, char* p) const;
  std::string LossText(double m1, double m2) const;
  // Room for the fields of RowFields, with what stands around them.
  static constexpr std::size_t kMoreFieldsCapacity = 512;

  bool batch_;
  RowFields fields_;
  RecordFormat records_;  // the rows' fields, m* and M+ first where a row repeats them
  std::size_t first_;     // the field of the error in records_
  RowShape shape_;
};

}  // namespace quorvel::cli
