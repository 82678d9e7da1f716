#pragma once

#include "Options.h"

namespace quorvel::cli {

// --peaks FILE: the points of every spectrum of the file, ascending by m/z, numbers in
// the shortest form that reads back the same:
//  - tab: one record per point, index, title, formula, M+, m/z, intensity, CR LF (an
//    unknown formula or M+ is an empty field; TABs and line breaks in a title become
//    blanks);
//  - csv: the header "index,title,formula,mion,mz,intensity", then a line per point;
//  - json: [{"index": 1, "title": ..., "formula": ... or null, "mion": 386 or null,
//    "points": [[mz, intensity], ...]}, ...].
// Each spectrum refused is reported on standard error; the exit status is then 1. Like
// the other Run functions, throws Error for what ends the command. A large MSP library
// is read in parts side by side, on up to four cores, and written in its order, as one
// reading of the whole would write it.
int RunPeaks(const Options& options);

}  // namespace quorvel::cli
