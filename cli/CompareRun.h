#pragma once

#include "Options.h"

namespace quorvel::cli {

// --compare A B: the scores of two spectra (Compare; --index and --index-b choose the
// records of libraries). Tab and CSV: a record of the scores, "cosine, weighted_cosine,
// match_factor, reverse_match_factor, modified_cosine" (the cosines to six decimals, the
// factors to one), then after a blank line a record per shared peak "mz_a, mz_b,
// intensity_a, intensity_b, difference", then one per peak left out "mz, intensity,
// why, spectrum". JSON: one object with those scores, "shared" ([mz_a, mz_b,
// intensity_a, intensity_b] each) and "left_out".
int RunCompare(const Options& options);

}  // namespace quorvel::cli
