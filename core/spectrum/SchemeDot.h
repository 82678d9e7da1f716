#pragma once

#include <string>

#include "spectrum/Scheme.h"

namespace quorvel::spectrum {

// A scheme as a Graphviz digraph, in the notation of fragmentation schemes: each ion a
// box (its mass, its m/z where it is charged more than once, the formula where known,
// its intensity), each chosen step an arrow "* -OCH3 (31)\nm* calcd. 81.07, obsd. 81.07",
// the steps of an open group dashed and without the asterisk; the steps a group chose
// another over, and those of a partner's group, left out.
std::string SchemeDot(const Scheme& scheme);

// A step as a line of text: "136 -> 105, loss 31 OCH3, m* 81.07, confirmed" (or "open",
// or "not chosen"), as a screen reader reads the scheme.
std::string StepText(const Scheme& scheme, const SchemeStep& step);

// A number with `decimals` decimals, '.' as the point.
std::string SchemeNumber(double value, int decimals);

// A step's loss as the scheme labels it: "-OCH3 (31)", "-28", or "+ -> 2+".
std::string StepLossLabel(const SchemeStep& step);

// Whether a scheme draws `step`: its group's chosen one, or any of an open group.
bool StepDrawn(const Scheme& scheme, const SchemeStep& step);

}  // namespace quorvel::spectrum
