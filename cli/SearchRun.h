#pragma once

#include "Options.h"

namespace quorvel::cli {

// --search LIBRARY --spectrum FILE: the --top records of the library that score best
// against the chosen spectrum of FILE by --score (the match factor unless told), read in
// bounded memory (the hits kept, no more): a large MSP library in parts side by side
// (LibraryParts), any other in one pass. A record each, best first:
// rank, index (the record's number in the library), title, the five scores of
// --compare and how many peaks they share. A record of the library that is refused is
// reported with FILE:LINE and skipped; a library from which nothing could be read is an
// error.
int RunSearch(const Options& options);

}  // namespace quorvel::cli
