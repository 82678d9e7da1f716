// quorvel-calc: the metastable-ion search for scripts and batches. Prints the rows
// that the window's Export writes for the same two masses, or, for a batch of
// calculations, every one's rows in turn, as tab-delimited records, CSV or JSON.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "BatchInput.h"
#include "CandidateTable.h"
#include "ErrorMessage.h"
#include "Errors.h"
#include "FieldNumber.h"
#include "Options.h"
#include "Output.h"
#include "RecordWriter.h"
#include "RegionalSettings.h"

namespace {

using quorvel::cli::Format;
using quorvel::cli::Options;

constexpr const char* kUsageLine = "usage: quorvel-calc MSTAR MION (see quorvel-calc --help)\n";

constexpr const char* kUsage =
    "usage: quorvel-calc [--tolerance T] [--format tab|csv|json] MSTAR MION\n"
    "       quorvel-calc [--tolerance T] [--format tab|csv|json] [--skip-header] --batch FILE\n"
    "Lists the parent -> fragment pairs M1 -> M2 whose metastable peak M2*M2/M1 lies at\n"
    "MSTAR, for M1 up to MION + 2, in the order the window's list shows them: error, M1,\n"
    "M2, M1 - M2, M2*M2/M1. Numbers are read with the locale's decimal and thousands\n"
    "separators.\n"
    "\n"
    "  --batch FILE     one calculation per line of FILE (- for standard input): m* and M+\n"
    "                   separated by a TAB or blanks; blank lines and lines starting with #\n"
    "                   are skipped. A line that fails is reported as \"line N: ...\" on\n"
    "                   standard error and the batch goes on; the exit status is then 1.\n"
    "  --skip-header    with --batch: skip the first line.\n"
    "  --tolerance T    list the parent masses whose error is below T (above 0, at most\n"
    "                   0.5) instead of 0.07.\n"
    "  --format tab     (default) the window's export: ten-character fields with three\n"
    "                   decimals in the locale's notation, TABs, CR LF; with --batch each\n"
    "                   row starts with two fields, the line's m* and M+ as written.\n"
    "  --format csv     RFC 4180: the header mstar,mion,error,m1,m2,loss,mstar_pair, then a\n"
    "                   line per row, numbers with \".\" and without padding, LF line ends.\n"
    "  --format json    one JSON array of calculations: {\"mstar\": text, \"mion\": text,\n"
    "                   \"rows\": [{\"error\", \"m1\", \"m2\", \"loss\", \"mstar_pair\"}, ...]},\n"
    "                   with \"error\": message for a calculation that failed.\n"
    "\n"
    "Exit status: 0 done, 1 an error (or a failed batch line), 2 wrong arguments.\n";

void PrintRows(const quorvel::CandidateTable& table) {
  quorvel::RecordWriter writer(quorvel::cli::WriteStandardOutput);
  table.WriteRecords(writer);
  writer.Flush();
  quorvel::cli::FlushStandardOutput();
}

void Report(std::string_view message) {
  // The message is written whole, whatever bytes it holds.
  const std::string line = "quorvel-calc: " + quorvel::DisplayMessage(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int Fail(const std::exception& error) {
  Report(quorvel::MessageOf(error));
  return 1;
}

// MSTAR MION in the window's export format: the bytes the window writes.
int RunExport(const Options& options, quorvel::NumberSeparators separators) {
  try {
    const double mstar = quorvel::FloatFromFieldText(options.mstar, separators);
    const double mion = quorvel::FloatFromFieldText(options.mion, separators);
    quorvel::CandidateTable table;
    try {
      quorvel::CandidateTable::Calculate(mstar, mion, table, options.tolerance);
    } catch (const quorvel::FloatingPointError& fault) {
      PrintRows(table);  // the rows found before the fault come first
      return Fail(fault);
    }
    PrintRows(table);
  } catch (const std::exception& error) {
    return Fail(error);
  }
  return 0;
}

// One calculation for the writer: its rows in `table`, or its message in `error`.
quorvel::cli::Calculation Calculate(const std::string& mstarText, const std::string& mionText,
                                    double tolerance, quorvel::NumberSeparators separators,
                                    quorvel::CandidateTable& table) {
  quorvel::cli::Calculation calculation;
  calculation.mstarText = quorvel::CleanedFieldText(mstarText, separators);
  calculation.mionText = quorvel::CleanedFieldText(mionText, separators);
  try {
    calculation.mstar = quorvel::FloatFromFieldText(mstarText, separators);
    calculation.mion = quorvel::FloatFromFieldText(mionText, separators);
  } catch (const quorvel::Error& error) {
    calculation.error = std::string(error.Message());
    return calculation;
  }
  try {
    quorvel::CandidateTable::Calculate(calculation.mstar, calculation.mion, table, tolerance);
    calculation.rows = &table;
  } catch (const quorvel::FloatingPointError& fault) {
    calculation.rows = &table;  // the rows found before the fault
    calculation.error = std::string(fault.Message());
  } catch (const quorvel::Error& error) {
    calculation.error = std::string(error.Message());
  }
  return calculation;
}

// Every calculation of the batch in turn, each written before the next line is read.
int RunBatch(const Options& options, quorvel::NumberSeparators separators) {
  std::FILE* file = options.batchFile == "-" ? stdin : std::fopen(options.batchFile.c_str(), "rb");
  if (file == nullptr) {
    Report("Cannot open file " + options.batchFile);
    return 1;
  }
  int status = 0;
  try {
    quorvel::cli::OutputBuffer out;
    quorvel::cli::CalculationWriter writer(options.format, true, out);
    writer.Begin();
    quorvel::cli::BatchInput input(file, options.skipHeader);
    quorvel::cli::BatchLine line;
    quorvel::CandidateTable table;
    while (input.Next(line)) {
      quorvel::cli::Calculation calculation;
      if (line.problem.empty()) {
        calculation = Calculate(line.mstar, line.mion, options.tolerance, separators, table);
      } else {
        calculation.error = line.problem;
      }
      writer.Write(calculation);
      if (!calculation.error.empty()) {
        // What is already written comes first, so the two streams tell the same story.
        out.Flush();
        Report("line " + std::to_string(line.number) + ": " + calculation.error);
        status = 1;
      }
    }
    writer.End();
    out.Flush();
  } catch (const std::exception& error) {
    status = Fail(error);
  }
  if (file != stdin) {
    std::fclose(file);
  }
  return status;
}

// MSTAR MION as CSV or JSON.
int RunOne(const Options& options, quorvel::NumberSeparators separators) {
  try {
    quorvel::cli::OutputBuffer out;
    quorvel::cli::CalculationWriter writer(options.format, false, out);
    quorvel::CandidateTable table;
    const quorvel::cli::Calculation calculation =
        Calculate(options.mstar, options.mion, options.tolerance, separators, table);
    writer.Begin();
    writer.Write(calculation);
    writer.End();
    out.Flush();
    if (!calculation.error.empty()) {
      Report(calculation.error);
      return 1;
    }
  } catch (const std::exception& error) {
    return Fail(error);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const quorvel::NumberSeparators separators = quorvel::ReadUserSeparators();
  Options options;
  try {
    options = quorvel::cli::ParseOptions(argc, argv, separators);
  } catch (const quorvel::cli::UsageError& error) {
    if (*error.what() != '\0') {
      std::fprintf(stderr, "quorvel-calc: %s\n", error.what());
    }
    std::fputs(kUsageLine, stderr);
    return 2;
  }
  if (options.help) {
    try {
      quorvel::cli::WriteStandardOutput(kUsage);
      quorvel::cli::FlushStandardOutput();
    } catch (const std::exception& error) {
      return Fail(error);
    }
    return 0;
  }
  // Rows in the window's format use the locale's decimal separator, CSV and JSON ".".
  quorvel::SetCurrentSeparators(options.format == Format::kTab ? separators
                                                               : quorvel::NumberSeparators{});
  if (options.batch) {
    return RunBatch(options, separators);
  }
  return options.format == Format::kTab ? RunExport(options, separators)
                                        : RunOne(options, separators);
}
