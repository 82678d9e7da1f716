// quorvel-calc: the metastable-ion search for scripts and batches. Prints the rows
// that the window's Export writes for the same two masses.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "CandidateTable.h"
#include "ErrorMessage.h"
#include "Errors.h"
#include "FieldNumber.h"
#include "RecordWriter.h"
#include "RegionalSettings.h"

namespace {

constexpr const char* kUsage =
    "usage: quorvel-calc MSTAR MION\n"
    "Lists the parent -> fragment pairs M1 -> M2 whose metastable peak M2*M2/M1 lies at\n"
    "MSTAR, for M1 up to MION + 2, as tab-delimited records (CR LF) in the order the\n"
    "window's list shows them: error, M1, M2, M1 - M2, M2*M2/M1. Numbers are read with\n"
    "the locale's decimal and thousands separators.\n";

void WriteOut(std::string_view block) {
  if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) {
    throw quorvel::Error("Stream write error");
  }
}

void PrintRows(const quorvel::CandidateTable& table) {
  quorvel::RecordWriter writer(WriteOut);
  table.WriteRecords(writer);
  writer.Flush();
  if (std::fflush(stdout) != 0) {
    throw quorvel::Error("Stream write error");
  }
}

int Fail(const std::exception& error) {
  // The message is written whole, whatever bytes it holds.
  const std::string line =
      "quorvel-calc: " + quorvel::DisplayMessage(quorvel::MessageOf(error)) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    try {
      WriteOut(kUsage);
      if (std::fflush(stdout) != 0) {
        throw quorvel::Error("Stream write error");
      }
    } catch (const std::exception& error) {
      return Fail(error);
    }
    return 0;
  }
  if (argc != 3) {
    std::fputs("usage: quorvel-calc MSTAR MION (see quorvel-calc --help)\n", stderr);
    return 2;
  }
  quorvel::SetCurrentSeparators(quorvel::ReadUserSeparators());
  try {
    const double mstar = quorvel::FloatFromFieldText(argv[1], quorvel::CurrentSeparators());
    const double mion = quorvel::FloatFromFieldText(argv[2], quorvel::CurrentSeparators());
    quorvel::CandidateTable table;
    try {
      quorvel::CandidateTable::Calculate(mstar, mion, table);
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
