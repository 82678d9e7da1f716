#pragma once

#include "Options.h"

namespace quorvel::cli {

// --partners PRECURSOR PRODUCT: the isotopologue transitions of precursor -> product +
// neutral (IsotopePartners) down to --min-height per cent of the all-light one, a record
// each: M1, M2 and m* from nominal masses, the height relative to the all-light
// transition (three decimals), the heavy atoms kept and lost ("[37Cl]", "[13C]2"), and
// M1, M2 and m* from exact masses (empty where an element has none here). With
// --spectrum FILE, each partner's broad peak in the chosen profile: its height relative
// to the all-light transition's broad peak, or "hidden under m/z X" where the m* falls
// inside another peak, or nothing. CSV header
// "m1,m2,mstar,height,kept,lost,m1_exact,m2_exact,mstar_exact[,observed]".
int RunPartners(const Options& options);

}  // namespace quorvel::cli
