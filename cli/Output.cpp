#include "Output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Errors.h"
#include "io/ErrorMessage.h"

namespace quorvel::cli {

void WriteStandardOutput(std::string_view block) {
  // A pipe takes a megabyte at a time instead of the 64 kB it starts with: a tenth of the
  // waits for the reader to make room. Only advice; a pipe that keeps its size works too.
  static const bool widened = [] {
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISFIFO(out.st_mode)) {
      ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
    }
    return true;
  }();
  static_cast<void>(widened);
  if (block.empty()) {
    return;
  }
  if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) {
    throw Error("Stream write error");
  }
}

void Report(std::string_view message) {
  const std::string line = "quorvel-calc: " + DisplayMessage(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void ReportAfterOutput(std::string_view message) {
  bool written = true;
  try {
    FlushStandardOutput();
  } catch (const Error&) {
    written = false;
  }
  Report(message);
  if (!written) {
    throw Error("Stream write error");
  }
}

void FlushStandardOutput() {
  if (std::fflush(stdout) != 0) {
    throw Error("Stream write error");
  }
}

}  // namespace quorvel::cli
