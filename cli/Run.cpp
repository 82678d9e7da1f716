#include "Run.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BatchInput.h"
#include "CalculationFormat.h"
#include "Errors.h"
#include "Output.h"
#include "Pipeline.h"
#include "SpectrumRun.h"
#include "io/InputFile.h"
#include "search/CandidateTable.h"
#include "search/FieldNumber.h"
#include "spectrum/SpectrumReader.h"
#include "transition/ChargeRows.h"

namespace quorvel::cli {
namespace {

// Rows made as one piece of output: about a megabyte of text, and fewer where each row
// repeats a long text (a batch line's m* and M+ in tab).
constexpr std::size_t kRowsPerPiece = 16384;
constexpr std::size_t kBytesPerPiece = std::size_t{1} << 20;
constexpr std::size_t kPiecesInFlight = 6;

// A calculation's texts and the masses they hold, or the message why they hold none. An
// empty M+ text takes `defaultMion` (the spectrum's M+ with --spectrum).
Calculation Read(const std::string& mstarText, const std::string& mionText,
                 NumberSeparators separators, const std::string& defaultMion = {}) {
  Calculation calculation;
  calculation.mstarText = CleanedFieldText(mstarText, separators);
  calculation.mionText = CleanedFieldText(mionText.empty() ? defaultMion : mionText, separators);
  try {
    calculation.mstar = FloatFromCleanedText(calculation.mstarText, separators);
    calculation.mion = FloatFromCleanedText(calculation.mionText, separators);
  } catch (const Error& error) {
    calculation.error = std::string(error.Message());
  }
  return calculation;
}

// Where a calculation's rows are kept: the singly charged search's, and with --charges
// those of every case.
struct Tables {
  CandidateTable table;
  ChargeRows charges;
};

// The rows of a calculation that was read, into `tables`, or its message in `error`.
// With `charges` the rows of every charge case are found once the singly charged ones
// are; a calculation that stopped at a fault has only the rows found before it.
void Run(Calculation& calculation, const Options& options, Tables& tables) {
  if (!calculation.error.empty()) {
    return;
  }
  try {
    CandidateTable::Calculate(calculation.mstar, calculation.mion, tables.table, options.tolerance);
    calculation.rows = &tables.table;
    if (options.charges) {
      ChargeRows::Calculate(tables.table, options.tolerance, tables.charges);
      calculation.charges = &tables.charges;
    }
  } catch (const FloatingPointError& fault) {
    calculation.rows = &tables.table;  // the rows found before the fault
    calculation.error = std::string(fault.Message());
  } catch (const Error& error) {
    calculation.error = std::string(error.Message());
  }
}

// How many parent masses a calculation tries, in every charge case with `charges`: at
// most one row each. Throws as SpanOf does.
std::size_t MassesTried(const Calculation& calculation, bool charges) {
  std::int64_t count = SpanOf(calculation.mstar, calculation.mion).count();
  for (const ChargeCase& kind : kChargeChangingCases) {
    count += charges ? ChargeSpanOf(calculation.mstar, calculation.mion, kind).count() : 0;
  }
  return static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
}

CalculationFormat FormatOf(const Options& options, bool batch, const SpectrumRows& spectrum) {
  RowFields fields;
  fields.charges = options.charges;
  fields.masses = spectrum.masses;
  fields.losses = options.losses;
  fields.molecule = spectrum.molecule;
  fields.massTolerance = options.massTolerance;
  return CalculationFormat(options.format, batch, fields);
}

// Writes the rows of one calculation, made a piece at a time on every core.
void WriteRows(const CalculationFormat& format, const Calculation& calculation, bool first) {
  struct Piece {
    std::size_t begin = 0;
    std::size_t end = 0;
    TextBuffer text;
  };
  const std::size_t rows = calculation.size();
  const std::size_t perPiece =
      std::clamp<std::size_t>(kBytesPerPiece / format.RowSize(calculation), 1, kRowsPerPiece);
  std::size_t next = 0;
  bool opened = false;
  const std::function<bool(Piece&)> fill = [&](Piece& piece) {
    if (opened && next == rows) {
      return false;
    }
    opened = true;
    piece.begin = next;
    piece.end = next = std::min(rows, next + perPiece);
    return true;
  };
  const std::function<void(Piece&)> make = [&](Piece& piece) {
    piece.text.Clear();
    format.AppendRows(calculation, first, piece.begin, piece.end, piece.text);
  };
  const std::function<void(Piece&)> emit = [](Piece& piece) {
    WriteStandardOutput(piece.text.View());
  };
  // The pieces in flight hold their text: a few megabytes whatever the machine's cores,
  // with a worker fewer than pieces so that one is always being written.
  const std::size_t pieces = kPiecesInFlight;
  const std::size_t workers = std::min(WorkerCount(), pieces - 1);
  RunInOrder<Piece>(rows > perPiece ? workers : 0, fill, make, emit, pieces);
}

void Write(const std::function<void(TextBuffer&)>& make) {
  TextBuffer text;
  make(text);
  WriteStandardOutput(text.View());
}

// A stretch of a batch: its lines, and what they gave.
struct Stretch {
  std::vector<BatchLine> lines;
  std::size_t count = 0;       // lines in use
  std::size_t firstIndex = 0;  // the calculation number of the first
  // What the lines gave: the text of each in turn, with its end in `text` and its
  // message. A line left to the emitting thread (too long a calculation, or too much
  // text already) has no text yet.
  struct Result {
    std::size_t end = 0;
    std::string error;
    bool deferred = false;
  };
  std::vector<Result> results;
  TextBuffer text;
  Tables tables;
};

}  // namespace

int RunSingle(const Options& options, NumberSeparators separators, const SpectrumRows& spectrum) {
  const CalculationFormat format = FormatOf(options, false, spectrum);
  Tables tables;
  Calculation calculation = Read(options.mstar, options.mion, separators, spectrum.mion);
  Run(calculation, options, tables);
  // The window's format has no frame around the rows: a calculation that could not
  // run writes nothing.
  const bool framed = options.format != Format::kTab;
  if (framed || calculation.rows != nullptr) {
    Write([&](TextBuffer& out) { format.Begin(out); });
    WriteRows(format, calculation, true);
    Write([&](TextBuffer& out) { format.End(false, out); });
  }
  if (!calculation.error.empty()) {
    ReportAfterOutput(calculation.error);
    return 1;
  }
  FlushStandardOutput();
  return 0;
}

int RunBatch(const Options& options, NumberSeparators separators, const SpectrumRows& spectrum) {
  std::optional<InputFile> opened;
  if (options.batchFile != "-") {
    opened.emplace(options.batchFile);
  }
  std::FILE* const file = opened ? opened->get() : stdin;
  // Lines a stretch holds, and the text past which its lines are left to the emitting
  // thread: a few megabytes a stretch, however long the batch.
  constexpr std::size_t kLinesPerStretch = 128;
  constexpr std::size_t kTextPerStretch = std::size_t{4} << 20;
  // Calculations of more parent masses than this are made and written by the emitting
  // thread a piece at a time, so that a stretch never holds more than one.
  constexpr std::int64_t kLongSpan = 100000;

  const CalculationFormat format = FormatOf(options, true, spectrum);
  int status = 0;
  std::size_t calculations = 0;
  const auto reportLine = [&status](const BatchLine& line, const std::string& error) {
    status = 1;
    ReportAfterOutput("line " + std::to_string(line.number) + ": " + error);
  };
  Write([&](TextBuffer& out) { format.Begin(out); });
  BatchInput input(file, options.batchFile == "-" ? "standard input" : "file " + options.batchFile,
                   options.skipHeader, !spectrum.mion.empty());
  const std::function<bool(Stretch&)> fill = [&](Stretch& stretch) {
    stretch.lines.resize(kLinesPerStretch);
    stretch.count = 0;
    stretch.firstIndex = calculations;
    while (stretch.count < kLinesPerStretch && input.Next(stretch.lines[stretch.count])) {
      ++stretch.count;
    }
    calculations += stretch.count;
    return stretch.count != 0;
  };
  const std::function<void(Stretch&)> make = [&](Stretch& stretch) {
    stretch.text.Clear();
    stretch.results.assign(stretch.count, {});
    for (std::size_t i = 0; i < stretch.count; ++i) {
      const BatchLine& line = stretch.lines[i];
      Stretch::Result& result = stretch.results[i];
      Calculation calculation;
      if (!line.problem.empty()) {
        calculation.error = line.problem;
      } else if (stretch.text.size() >= kTextPerStretch) {
        result.deferred = true;
      } else {
        calculation = Read(line.mstar, line.mion, separators, spectrum.mion);
        try {
          // A calculation of many rows, or of rows that each repeat a long text, is
          // made a piece at a time by the emitting thread.
          const std::size_t count = MassesTried(calculation, options.charges);
          result.deferred =
              calculation.error.empty() &&
              (count > kLongSpan || count * format.RowSize(calculation) > kTextPerStretch);
        } catch (const Error&) {
          // Run reports it.
        }
        if (!result.deferred) {
          Run(calculation, options, stretch.tables);
        }
      }
      if (!result.deferred) {
        format.AppendRows(calculation, stretch.firstIndex + i == 0, 0, calculation.size(),
                          stretch.text);
        result.error = std::move(calculation.error);
      }
      result.end = stretch.text.size();
    }
  };
  const std::function<void(Stretch&)> emit = [&](Stretch& stretch) {
    // The stretch's text goes out in as few writes as its deferred and failed lines
    // allow: what comes before one of those is written first.
    std::size_t written = 0;
    for (std::size_t i = 0; i < stretch.count; ++i) {
      const BatchLine& line = stretch.lines[i];
      Stretch::Result& result = stretch.results[i];
      if (!result.deferred && result.error.empty()) {
        continue;
      }
      WriteStandardOutput(stretch.text.View().substr(written, result.end - written));
      written = result.end;
      if (result.deferred) {
        Calculation calculation = Read(line.mstar, line.mion, separators, spectrum.mion);
        Run(calculation, options, stretch.tables);
        WriteRows(format, calculation, stretch.firstIndex + i == 0);
        result.error = calculation.error;
      }
      if (!result.error.empty()) {
        reportLine(line, result.error);
      }
    }
    WriteStandardOutput(stretch.text.View().substr(written));
  };
  RunInOrder<Stretch>(WorkerCount(), fill, make, emit);
  Write([&](TextBuffer& out) { format.End(calculations == 0, out); });
  FlushStandardOutput();
  return status;
}

int RunSpectrumRows(const Options& options, NumberSeparators separators) {
  bool refusals = false;
  const spectrum::Spectrum chosen = LoadChosenSpectrum(options, refusals);
  const spectrum::WholeMasses masses(chosen);
  const auto molecule = chosen.formula ? spectrum::CompositionOf(*chosen.formula) : std::nullopt;
  const SpectrumRows rows{&masses, molecule ? &*molecule : nullptr,
                          chosen.mion ? std::to_string(*chosen.mion) : ""};
  if (!options.batch && options.mion.empty() && rows.mion.empty()) {
    Report("spectrum " + std::to_string(chosen.index) + " of " +
           spectrum::ShownFileName(options.spectrumFile) + " gives no M+: give MION");
    return 1;
  }
  const int status =
      options.batch ? RunBatch(options, separators, rows) : RunSingle(options, separators, rows);
  return refusals ? 1 : status;
}

}  // namespace quorvel::cli
