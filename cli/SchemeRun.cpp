#include "SchemeRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "Output.h"
#include "RecordFormat.h"
#include "SpectrumRun.h"
#include "TextBuffer.h"
#include "chemistry/Formula.h"
#include "io/Text.h"
#include "spectrum/Scheme.h"
#include "spectrum/SpectrumReader.h"

namespace quorvel::cli {
namespace {

std::string Number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Charge(int z) {
  return z == 1 ? "+" : std::to_string(z) + "+";
}

// A node's name in the digraph: its m/z, and its charge where it is not 1.
std::string NodeId(double mass, int charge) {
  const std::string mass_text = Number(mass, 0);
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

std::string Parts(const spectrum::SchemeStep& step) {
  std::string text;
  for (const spectrum::ScorePart& part : step.parts) {
    if (!text.empty()) {
      text += "; ";
    }
    text += part.name + " " + Number(part.value, 3);
  }
  return text;
}

std::string PartnersText(const spectrum::SchemeStep& step) {
  std::string text;
  for (const double mz : step.partners) {
    if (!text.empty()) {
      text += " ";
    }
    text += Number(mz, 3);
  }
  return text;
}

std::string LossLabel(const spectrum::SchemeStep& step) {
  const std::string loss = std::to_string(step.loss);
  if (!step.lossHint.empty() && step.lossHint != "unusual") {
    return "\u2212" + step.lossHint + " (" + loss + ")";
  }
  if (!step.pair.kind.dissociates) {
    return Charge(step.pair.kind.charges.z1) + " \u2192 " + Charge(step.pair.kind.charges.z2);
  }
  return "\u2212" + loss;
}

void WriteDot(const spectrum::Scheme& scheme) {
  // The steps drawn: each group's chosen one, and every step of an open group.
  std::vector<const spectrum::SchemeStep*> drawn;
  for (const spectrum::SchemeStep& step : scheme.steps) {
    const spectrum::SchemeGroup& group = scheme.groups[step.group];
    if (step.chosen || (group.open && !group.partnerOf)) {
      drawn.push_back(&step);
    }
  }
  TextBuffer out;
  out.Append(
      "digraph scheme {\n  rankdir=TB;\n  node [shape=box, fontname=\"sans\"];\n"
      "  edge [fontname=\"sans\", fontsize=10];\n");
  for (const spectrum::SchemeIon& ion : scheme.ions) {
    const auto mass = static_cast<double>(ion.mass);
    const bool used = std::any_of(drawn.begin(), drawn.end(), [&](const auto* step) {
      return (step->pair.m1 == mass && step->pair.kind.charges.z1 == ion.charge) ||
             (step->pair.m2 == mass && step->pair.kind.charges.z2 == ion.charge);
    });
    if (!used) {
      continue;
    }
    std::string label = NodeId(mass, ion.charge);
    if (ion.charge != 1) {
      label += "\nm/z " + Number(ion.mz, ion.mz == std::floor(ion.mz) ? 0 : 1);
    }
    if (ion.formula) {
      label += "\n" + *ion.formula;
    }
    label += "\n" + Number(ion.percent, 1) + " %";
    out.Append("  " + DotString(NodeId(mass, ion.charge)) + " [label=" + DotString(label) + "];\n");
  }
  for (const spectrum::SchemeStep* step : drawn) {
    const std::string label = (step->chosen ? "* " : "") + LossLabel(*step) + "\nm* calcd. " +
                              Number(step->pair.mstar, 2) + ", obsd. " + Number(step->observed, 2);
    out.Append("  " + DotString(NodeId(step->pair.m1, step->pair.kind.charges.z1)) + " -> " +
               DotString(NodeId(step->pair.m2, step->pair.kind.charges.z2)) +
               " [label=" + DotString(label) + (step->chosen ? "" : ", style=dashed") + "];\n");
  }
  out.Append("}\n");
  WriteStandardOutput(out.View());
  FlushStandardOutput();
}

void WriteJson(const spectrum::Scheme& scheme) {
  TextBuffer out;
  out.Append("{\"nodes\": [");
  for (std::size_t i = 0; i < scheme.ions.size(); ++i) {
    const spectrum::SchemeIon& ion = scheme.ions[i];
    out.Append(std::string(i == 0 ? "\n" : ",\n") + "  {\"mass\": " + std::to_string(ion.mass) +
               ", \"charge\": " + std::to_string(ion.charge) + ", \"mz\": " +
               spectrum::NumberText(ion.mz) + ", \"intensity\": " + Number(ion.percent, 1) +
               ", \"formula\": " + (ion.formula ? JsonString(*ion.formula) : "null") + "}");
  }
  out.Append("\n],\n\"steps\": [");
  for (std::size_t i = 0; i < scheme.steps.size(); ++i) {
    const spectrum::SchemeStep& step = scheme.steps[i];
    std::string parts;
    for (const spectrum::ScorePart& part : step.parts) {
      parts += std::string(parts.empty() ? "" : ", ") + "{\"name\": " + JsonString(part.name) +
               ", \"value\": " + Number(part.value, 3) + ", \"note\": " + JsonString(part.note) +
               "}";
    }
    std::string partners;
    for (const double mz : step.partners) {
      partners += std::string(partners.empty() ? "" : ", ") + Number(mz, 3);
    }
    out.Append(
        std::string(i == 0 ? "\n" : ",\n") + "  {\"group\": " + std::to_string(step.group + 1) +
        ", \"m1\": " + spectrum::NumberText(step.pair.m1) +
        ", \"m2\": " + spectrum::NumberText(step.pair.m2) +
        ", \"z1\": " + std::to_string(step.pair.kind.charges.z1) + ", \"z2\": " +
        std::to_string(step.pair.kind.charges.z2) + ", \"mstar\": " + Number(step.pair.mstar, 3) +
        ", \"observed\": " + Number(step.observed, 3) + ", \"width\": " + Number(step.width, 3) +
        ", \"loss\": " + std::to_string(step.loss) +
        ", \"loss_hint\": " + JsonString(step.lossHint) + ", \"score\": " + Number(step.score, 3) +
        ", \"chosen\": " + (step.chosen ? "true" : "false") + ", \"release_mev\": " +
        (step.pair.release ? Number(*step.pair.release * 1000, 1) : "null"));
    out.Append(", \"partners\": [" + partners + "], \"parts\": [");
    out.Append(parts);
    out.Append("]}");
  }
  out.Append("\n],\n\"groups\": [");
  for (std::size_t i = 0; i < scheme.groups.size(); ++i) {
    const spectrum::SchemeGroup& group = scheme.groups[i];
    out.Append(
        std::string(i == 0 ? "\n" : ",\n") + "  {\"group\": " + std::to_string(i + 1) +
        ", \"observed\": " + Number(group.observed, 3) + ", \"width\": " + Number(group.width, 3) +
        ", \"height\": " + Number(group.height, 1) +
        ", \"open\": " + (group.open ? "true" : "false") + ", \"why\": " + JsonString(group.why) +
        ", \"partner_of\": " + (group.partnerOf ? std::to_string(*group.partnerOf + 1) : "null") +
        "}");
  }
  out.Append("\n]}\n");
  WriteStandardOutput(out.View());
  FlushStandardOutput();
}

}  // namespace

int RunScheme(const Options& options) {
  bool refusals = false;
  spectrum::Spectrum chosen = LoadChosenSpectrum(options, refusals);
  if (!options.formula.empty() && !chosen.formula) {
    chosen.formula = spectrum::NormalFormula(options.formula);
    chosen.mion = spectrum::NominalMass(*chosen.formula);
  }
  if (!chosen.continuous && options.givenMstar.empty()) {
    Report("spectrum " + std::to_string(chosen.index) + " of " +
           spectrum::ShownFileName(options.spectrumFile) +
           " is a list of peaks: give its metastable peaks' m* with --mstar");
    return 1;
  }
  const spectrum::Scheme scheme =
      spectrum::SchemeOf(chosen, chosen.continuous ? std::vector<double>() : options.givenMstar,
                         options.charges, options.voltage);
  if (options.dot) {
    WriteDot(scheme);
  } else if (options.format == Format::kJson) {
    WriteJson(scheme);
  } else {
    const Format format = options.format;
    RecordStream records(
        RecordFormat(format, {"group", "m1", "m2", "z1", "z2", "mstar", "observed", "width", "loss",
                              "loss_hint", "score", "chosen", "release_mev", "partners", "parts"}));
    const RecordFormat& shape = records.format();
    for (const spectrum::SchemeStep& step : scheme.steps) {
      records.Add({std::to_string(step.group + 1), Fixed3(step.pair.m1, format),
                   Fixed3(step.pair.m2, format), std::to_string(step.pair.kind.charges.z1),
                   std::to_string(step.pair.kind.charges.z2), Fixed3(step.pair.mstar, format),
                   Fixed3(step.observed, format), Fixed3(step.width, format),
                   std::to_string(step.loss), shape.Text(step.lossHint), Fixed3(step.score, format),
                   shape.Text(step.chosen ? "yes" : "no"),
                   step.pair.release ? Percent(*step.pair.release * 1000, format)
                                     : std::string(shape.Missing()),
                   shape.Text(PartnersText(step)), shape.Text(Parts(step))});
    }
    records.End();
  }
  return refusals ? 1 : 0;
}

}  // namespace quorvel::cli
