/*
 * Turns a finished fragmentation scheme into text: a Graphviz digraph of the whole, or a one-line
 * description of a single step. StepDrawn decides which steps appear, and the boxes follow from
 * those steps, so an ion that no drawn step touches gets none. Boxes and arrow ends take their
 * names from the same helper, which is how Graphviz joins them. The scheme is only read, and each
 * step's group must be a valid index into its groups, since it is used unchecked.
 */
#include "spectrum/SchemeDot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "io/Text.h"

namespace quorvel::spectrum {
namespace {

std::string Charge(int z) {
  return z == 1 ? "+" : std::to_string(z) + "+";
}

// A node's name in the digraph: its m/z, and its charge where it is not 1.
std::string NodeId(double mass, int charge) {
  // The mass goes in, not mass over charge: 105 at charge 2 becomes "105 (2+)" and stays a
  // separate node from "105".
  const std::string mass_text = FixedText(mass, 0);
  return charge == 1 ? mass_text : mass_text + " (" + Charge(charge) + ")";
}

// `text` as a DOT string: quotes and backslashes escaped, line breaks as \n.
std::string DotString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\n') {
      quoted += "\\n";
    } else {
      if (c == '"' || c == '\\') {
        quoted += '\\';
      }
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string SchemeNumber(double value, int decimals) {
  return FixedText(value, decimals);
}

bool StepDrawn(const Scheme& scheme, const SchemeStep& step) {
  const SchemeGroup& group = scheme.groups[step.group];
  // A partner's group can still be open, but its peak is already explained by another group's
  // step, so its unchosen steps stay out.
  return step.chosen || (group.open && !group.partnerOf);
}

std::string StepLossLabel(const SchemeStep& step) {
  const std::string loss = std::to_string(step.loss);
  // "unusual" is a remark and not a formula, so such a step falls through to the bare number.
  if (!step.lossHint.empty() && step.lossHint != "unusual") {
    return "\u2212" + step.lossHint + " (" + loss + ")";
  }
  if (!step.pair.kind.dissociates) {
    return Charge(step.pair.kind.charges.z1) + " \u2192 " + Charge(step.pair.kind.charges.z2);
  }
  return "\u2212" + loss;
}

std::string StepText(const Scheme& scheme, const SchemeStep& step) {
  const SchemeGroup& group = scheme.groups[step.group];
  std::string text = NodeId(step.pair.m1, step.pair.kind.charges.z1) + " \u2192 " +
                     NodeId(step.pair.m2, step.pair.kind.charges.z2) + ", loss " +
                     std::to_string(step.loss);
  if (!step.lossHint.empty()) {
    text += " " + step.lossHint;
  }
  text += ", m* " + FixedText(step.observed, 2);
  // Chosen is tested first, so a chosen step reads as confirmed whatever its group's open flag
  // says.
  text += step.chosen ? ", confirmed" : group.open ? ", open" : ", not chosen";
  return text;
}

std::string SchemeDot(const Scheme& scheme) {
  // The steps drawn: each group's chosen one, and every step of an open group.
  std::vector<const SchemeStep*> drawn;
  for (const SchemeStep& step : scheme.steps) {
    if (StepDrawn(scheme, step)) {
      // These pointers lead into scheme.steps, which must stay unchanged while they are in use.
      drawn.push_back(&step);
    }
  }
  std::string out;
  out +=
      ("digraph scheme {\n  rankdir=TB;\n  node [shape=box, fontname=\"sans\"];\n"
       "  edge [fontname=\"sans\", fontsize=10];\n");
  for (const SchemeIon& ion : scheme.ions) {
    const auto mass = static_cast<double>(ion.mass);
    // Mass and charge must both match exactly: a step from 78 at charge 2 does not bring in the
    // box of 78 at charge 1.
    const bool used = std::any_of(drawn.begin(), drawn.end(), [&](const auto* step) {
      return (step->pair.m1 == mass && step->pair.kind.charges.z1 == ion.charge) ||
             (step->pair.m2 == mass && step->pair.kind.charges.z2 == ion.charge);
    });
    if (!used) {
      continue;
    }
    std::string label = NodeId(mass, ion.charge);
    if (ion.charge != 1) {
      // An m/z of 39 is written without decimals, one of 52.5 with one.
      label += "\nm/z " + FixedText(ion.mz, ion.mz == std::floor(ion.mz) ? 0 : 1);
    }
    if (ion.formula) {
      label += "\n" + *ion.formula;
    }
    label += "\n" + FixedText(ion.percent, 1) + " %";
    // The label holds real line breaks up to here; DotString turns them into the \n escapes DOT
    // expects.
    out += ("  " + DotString(NodeId(mass, ion.charge)) + " [label=" + DotString(label) + "];\n");
  }
  for (const SchemeStep* step : drawn) {
    const std::string label = (step->chosen ? "* " : "") + StepLossLabel(*step) + "\nm* calcd. " +
                              FixedText(step->pair.mstar, 2) + ", obsd. " +
                              FixedText(step->observed, 2);
    out += ("  " + DotString(NodeId(step->pair.m1, step->pair.kind.charges.z1)) + " -> " +
            DotString(NodeId(step->pair.m2, step->pair.kind.charges.z2)) +
            " [label=" + DotString(label) + (step->chosen ? "" : ", style=dashed") + "];\n");
  }
  out += ("}\n");
  return out;
}

}  // namespace quorvel::spectrum
