#pragma once

#include <string_view>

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

}  // namespace quorvel::cli
