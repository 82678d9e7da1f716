#pragma once

#include "Options.h"

namespace quorvel::cli {

// --scheme FILE: the fragmentation scheme of the chosen spectrum (SchemeOf), from its
// broad peaks or, for a spectrum of sticks, from the m* of --mstar.
//  - tab and CSV: a record per step, its group's first: group, m1, m2, z1, z2, mstar,
//    observed, width, loss, loss_hint, score, chosen ("yes"/"no"), release_mev, the 13C
//    partners' m* and the score's parts ("position -0.012; heights -0.80; ...");
//  - JSON: {"nodes": [...], "steps": [...], "groups": [...]};
//  - dot (--format dot): a Graphviz digraph, M+ at the top, each chosen step an arrow
//    labelled "* -OCH3 (31)\nm* calcd. 81.07, obsd. 81.07", the steps of an open group
//    dashed, without the asterisk.
// A spectrum of sticks without --mstar has no groups: that is reported, with status 1.
int RunScheme(const Options& options);

}  // namespace quorvel::cli
