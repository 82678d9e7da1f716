/*
 * Two spectra are loaded, compared once, and the result is written to standard output. JSON puts
 * everything into one object and returns early; tab and CSV write up to three tables in a row, for
 * the scores, the shared peaks and the peaks left out. The score texts are made before the formats
 * part, so they all show the same digits.
 */
#include "CompareRun.h"

#include <cstdio>
#include <string>

#include "Output.h"
#include "RecordFormat.h"
#include "SpectrumRun.h"
#include "TextBuffer.h"
#include "io/Text.h"
#include "spectrum/Similarity.h"

namespace quorvel::cli {

int RunCompare(const Options& options) {
  bool refusals = false;
  const spectrum::Spectrum a = LoadChosenSpectrum(options, refusals);
  // The second load gets the same options with only the file and the record changed, so whatever
  // else governs loading is equal for both.
  Options second = options;
  second.spectrumFile = options.secondFile;
  second.index = options.secondIndex;
  const spectrum::Spectrum b = LoadChosenSpectrum(second, refusals);
  const spectrum::CompareOptions& compare = options.compare;
  const spectrum::Comparison result = spectrum::Compare(a, b, compare);
  // The order here is the order of the names in both outputs below, which pick the scores by
  // position.
  const std::string scores[] = {
      spectrum::FixedText(result.cosine, 6), spectrum::FixedText(result.weightedCosine, 6),
      spectrum::FixedText(result.matchFactor, 1), spectrum::FixedText(result.reverseMatchFactor, 1),
      spectrum::FixedText(result.modifiedCosine, 6)};
  if (options.format == Format::kJson) {
    TextBuffer out;
    out.Append("{\"cosine\": " + scores[0] + ", \"weighted_cosine\": " + scores[1] +
               ", \"match_factor\": " + scores[2] + ", \"reverse_match_factor\": " + scores[3] +
               ", \"modified_cosine\": " + scores[4] +
               ", \"accurate\": " + (result.accurate ? "true" : "false") + ",\n \"shared\": [");
    for (std::size_t i = 0; i < result.shared.size(); ++i) {
      const spectrum::SharedPeak& peak = result.shared[i];
      // The separator goes before each element but the first, so an empty list comes out as [].
      out.Append(std::string(i == 0 ? "" : ", ") + "[" + spectrum::NumberText(peak.mzA) + ", " +
                 spectrum::NumberText(peak.mzB) + ", " + spectrum::NumberText(peak.intensityA) +
                 ", " + spectrum::NumberText(peak.intensityB) + "]");
    }
    out.Append("],\n \"left_out\": [");
    for (std::size_t i = 0; i < result.leftOut.size(); ++i) {
      const spectrum::LeftOutPeak& peak = result.leftOut[i];
      out.Append(std::string(i == 0 ? "" : ", ") + "{\"mz\": " + spectrum::NumberText(peak.mz) +
                 ", \"intensity\": " + spectrum::NumberText(peak.intensity) +
                 ", \"why\": " + JsonString(peak.why) +
                 ", \"spectrum\": " + (peak.second ? "\"b\"" : "\"a\"") + "}");
    }
    out.Append("]}\n");
    WriteStandardOutput(out.View());
    FlushStandardOutput();
    // Refusals do not hold back the result: the output is complete and only the exit status tells
    // of them.
    return refusals ? 1 : 0;
  }
  const Format format = options.format;
  {
    // Each table has its own stream, ended and destroyed before the blank line is written past it,
    // so that the line falls between the tables.
    RecordStream records(RecordFormat(format, {"cosine", "weighted_cosine", "match_factor",
                                               "reverse_match_factor", "modified_cosine"}));
    records.Add({scores[0], scores[1], scores[2], scores[3], scores[4]});
    records.End();
  }
  WriteStandardOutput(format == Format::kTab ? "\r\n" : "\n");
  {
    RecordStream records(
        RecordFormat(format, {"mz_a", "mz_b", "intensity_a", "intensity_b", "difference"}));
    for (const spectrum::SharedPeak& peak : result.shared) {
      records.Add({spectrum::NumberText(peak.mzA), spectrum::NumberText(peak.mzB),
                   spectrum::NumberText(peak.intensityA), spectrum::NumberText(peak.intensityB),
                   spectrum::FixedText(peak.difference, 4)});
    }
    records.End();
  }
  // Unlike the shared peaks, this table and its blank line are left out altogether when there is
  // nothing to list.
  if (!result.leftOut.empty()) {
    WriteStandardOutput(format == Format::kTab ? "\r\n" : "\n");
    RecordStream records(RecordFormat(format, {"mz", "intensity", "why", "spectrum"}));
    const RecordFormat& shape = records.format();
    for (const spectrum::LeftOutPeak& peak : result.leftOut) {
      // Words go through the format's Text, while the number texts are passed as they are.
      records.Add({spectrum::NumberText(peak.mz), spectrum::NumberText(peak.intensity),
                   shape.Text(peak.why), shape.Text(peak.second ? "b" : "a")});
    }
    records.End();
  }
  FlushStandardOutput();
  return refusals ? 1 : 0;
}

}  // namespace quorvel::cli
