/*
 * Turns the chosen spectrum into a fragmentation scheme and writes it to standard output as a
 * Graphviz graph, a JSON object or a table of steps. RunScheme loads the spectrum, settles its
 * formula and where the observed m* come from, and has the scheme built once; the writers then
 * just read it. The graph and the JSON go out as one text and are flushed here, while the table
 * goes record by record through a RecordStream that has to be ended. Groups are numbered from 0 in
 * the scheme and from 1 in the JSON and the table.
 */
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
#include "spectrum/SchemeDot.h"
#include "spectrum/SpectrumReader.h"

namespace quorvel::cli {
namespace {

// Joins the score's parts as "name value" with "; " between them, the separator added once the
// text is no longer empty. A part's note is left out here; the JSON carries it.
std::string Parts(const spectrum::SchemeStep& step) {
  std::string text;
  for (const spectrum::ScorePart& part : step.parts) {
    if (!text.empty()) {
      text += "; ";
    }
    text += part.name + " " + spectrum::SchemeNumber(part.value, 3);
  }
  return text;
}

// The partners' m* separated by single spaces, so that they fit in one field; a step without
// partners gives an empty text.
std::string PartnersText(const spectrum::SchemeStep& step) {
  std::string text;
  for (const double mz : step.partners) {
    if (!text.empty()) {
      text += " ";
    }
    text += spectrum::SchemeNumber(mz, 3);
  }
  return text;
}

void WriteDot(const spectrum::Scheme& scheme) {
  WriteStandardOutput(spectrum::SchemeDot(scheme));
  FlushStandardOutput();
}

// Builds the object by hand in one buffer: texts go through JsonString, while numbers, true, false
// and null are appended bare.
void WriteJson(const spectrum::Scheme& scheme) {
  TextBuffer out;
  out.Append("{\"nodes\": [");
  for (std::size_t i = 0; i < scheme.ions.size(); ++i) {
    const spectrum::SchemeIon& ion = scheme.ions[i];
    // The separator comes before each element, a bare newline for the first and ",\n" for the
    // others, so no comma trails and an empty list still closes as valid JSON.
    out.Append(std::string(i == 0 ? "\n" : ",\n") + "  {\"mass\": " + std::to_string(ion.mass) +
               ", \"charge\": " + std::to_string(ion.charge) +
               ", \"mz\": " + spectrum::NumberText(ion.mz) +
               ", \"intensity\": " + spectrum::SchemeNumber(ion.percent, 1) +
               ", \"formula\": " + (ion.formula ? JsonString(*ion.formula) : "null") + "}");
  }
  out.Append("\n],\n\"steps\": [");
  for (std::size_t i = 0; i < scheme.steps.size(); ++i) {
    const spectrum::SchemeStep& step = scheme.steps[i];
    // The two inner lists are gathered first, since the step's object is appended in pieces and
    // stays open until the "]}" after its parts.
    std::string parts;
    for (const spectrum::ScorePart& part : step.parts) {
      parts += std::string(parts.empty() ? "" : ", ") + "{\"name\": " + JsonString(part.name) +
               ", \"value\": " + spectrum::SchemeNumber(part.value, 3) +
               ", \"note\": " + JsonString(part.note) + "}";
    }
    std::string partners;
    for (const double mz : step.partners) {
      partners += std::string(partners.empty() ? "" : ", ") + spectrum::SchemeNumber(mz, 3);
    }
    // A step of group 0 is written as group 1, which is the number the groups list below gives its
    // first entry. A release of 0.0125 goes out as 12.5 under release_mev, and an absent one as
    // null.
    out.Append(std::string(i == 0 ? "\n" : ",\n") + "  {\"group\": " +
               std::to_string(step.group + 1) + ", \"m1\": " + spectrum::NumberText(step.pair.m1) +
               ", \"m2\": " + spectrum::NumberText(step.pair.m2) +
               ", \"z1\": " + std::to_string(step.pair.kind.charges.z1) +
               ", \"z2\": " + std::to_string(step.pair.kind.charges.z2) +
               ", \"mstar\": " + spectrum::SchemeNumber(step.pair.mstar, 3) +
               ", \"observed\": " + spectrum::SchemeNumber(step.observed, 3) + ", \"width\": " +
               spectrum::SchemeNumber(step.width, 3) + ", \"loss\": " + std::to_string(step.loss) +
               ", \"loss_hint\": " + JsonString(step.lossHint) +
               ", \"score\": " + spectrum::SchemeNumber(step.score, 3) +
               ", \"chosen\": " + (step.chosen ? "true" : "false") + ", \"release_mev\": " +
               (step.pair.release ? spectrum::SchemeNumber(*step.pair.release * 1000, 1) : "null"));
    out.Append(", \"partners\": [" + partners + "], \"parts\": [");
    out.Append(parts);
    out.Append("]}");
  }
  out.Append("\n],\n\"groups\": [");
  // partner_of is shifted by one like the group numbers, so it can be looked up in this same list.
  for (std::size_t i = 0; i < scheme.groups.size(); ++i) {
    const spectrum::SchemeGroup& group = scheme.groups[i];
    out.Append(std::string(i == 0 ? "\n" : ",\n") + "  {\"group\": " + std::to_string(i + 1) +
               ", \"observed\": " + spectrum::SchemeNumber(group.observed, 3) +
               ", \"width\": " + spectrum::SchemeNumber(group.width, 3) +
               ", \"height\": " + spectrum::SchemeNumber(group.height, 1) +
               ", \"open\": " + (group.open ? "true" : "false") +
               ", \"why\": " + JsonString(group.why) + ", \"partner_of\": " +
               (group.partnerOf ? std::to_string(*group.partnerOf + 1) : "null") + "}");
  }
  out.Append("\n]}\n");
  WriteStandardOutput(out.View());
  FlushStandardOutput();
}

}  // namespace

// Records the file refused do not stop the scheme from being written; they show in the exit
// status, 1 instead of 0.
int RunScheme(const Options& options) {
  bool refusals = false;
  spectrum::Spectrum chosen = LoadChosenSpectrum(options, refusals);
  // The spectrum's own formula wins over the option's. Where the option's is taken, the M+ is
  // replaced by its nominal mass, so that the two agree.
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
  // For continuous data an empty list is passed, so m* given with --mstar have no effect there.
  const spectrum::Scheme scheme =
      spectrum::SchemeOf(chosen, chosen.continuous ? std::vector<double>() : options.givenMstar,
                         options.charges, options.voltage);
  // The dot option is tested first and so overrides whatever format is set.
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
      // The fields must keep the order of the names given to RecordFormat above. Percent serves
      // here as the one-decimal formatter for the release.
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
