#pragma once

#include "Options.h"
#include "RegionalSettings.h"

namespace quorvel::cli {

// MSTAR MION in the chosen format; returns the exit status. Rows found before a
// floating-point fault are written before it is reported.
int RunSingle(const Options& options, NumberSeparators separators);

// Every calculation of the batch in turn, in input order, reading and writing as it goes;
// returns 1 if a line failed, else 0.
int RunBatch(const Options& options, NumberSeparators separators);

}  // namespace quorvel::cli
