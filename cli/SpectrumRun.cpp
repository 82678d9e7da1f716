/*
 * Holds what the spectrum commands share, which is loading the spectrum chosen by index,
 * formatting numbers and reporting messages, and two of those commands. RunTransitions pairs the
 * whole-mass peaks and works out the m* of each pair; RunCandidates starts from the broad peaks
 * and asks which pairs explain them. Both load the spectrum first, send their rows through a
 * RecordStream that has to be ended before they return, and turn refused records into exit status
 * 1.
 */
#include "SpectrumRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "Errors.h"
#include "FixedFormat.h"
#include "Output.h"
#include "RecordFormat.h"
#include "RegionalSettings.h"
#include "io/InputFile.h"
#include "search/CandidateSearch.h"
#include "spectrum/BroadPeakPairs.h"
#include "spectrum/IsotopePeaks.h"
#include "spectrum/SpectrumReader.h"

namespace quorvel::cli {

using spectrum::Spectrum;

// Reports the text line by line: "a\nb" gives two reports, with or without a newline at the end,
// and an empty text gives none.
void ReportText(const std::string& messages) {
  std::string_view rest = messages;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    ReportAfterOutput(rest.substr(0, end));
    // Steps past the newline as well; without the + 1 the next search would find the same newline
    // again and the loop would not end.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
}

void ReportMessages(spectrum::SpectrumReader& reader) {
  ReportText(reader.TakeMessages());
}

// Tab output is padded to ten characters and uses the regional decimal separator; the other
// formats get the bare number with a point, whatever the region. The 16 extra characters leave
// room for the padding.
std::string Fixed3(long double value, Format format) {
  char text[kFixed3Capacity + 16];
  const std::size_t length = format == Format::kTab
                                 ? FormatFixed3Field(value, DecimalSeparator(), 10, text)
                                 : FormatFixed3(value, '.', text);
  return std::string(text, length);
}

// Does no scaling: the caller passes a value already in per cent, or any other number wanted with
// one decimal.
std::string Percent(double value, Format format) {
  return OneDecimal(value, format == Format::kTab ? DecimalSeparator() : '.');
}

// Reads until the wanted index is found or passed, so records after that point are not asked for.
// If 3 is wanted and the reader yields 2 and then 4, the loop stops at 4 and the error is thrown.
Spectrum LoadChosenSpectrum(const Options& options, bool& refusals) {
  const InputFile file(options.spectrumFile, spectrum::ShownFileName(options.spectrumFile));
  spectrum::SpectrumReader reader(file.get(), options.spectrumFile);
  Spectrum spectrum;
  std::optional<Spectrum> chosen;
  while (reader.Next(spectrum)) {
    if (spectrum.index == options.index) {
      chosen = std::move(spectrum);
      break;
    }
    if (spectrum.index > options.index) {
      break;
    }
  }
  // Done before the check below, so that the reader's messages, which may tell why the spectrum is
  // lacking, come out before the error.
  refusals = reader.Refused() != 0;
  ReportMessages(reader);
  if (!chosen) {
    throw Error(spectrum::ShownFileName(options.spectrumFile) + " holds no spectrum " +
                std::to_string(options.index) + " that could be read");
  }
  return std::move(*chosen);
}

int RunTransitions(const Options& options) {
  bool refusals = false;
  const Spectrum chosen = LoadChosenSpectrum(options, refusals);
  const spectrum::WholeMasses masses(chosen);
  const auto candidates = spectrum::MetastableCandidates(chosen);
  std::vector<std::pair<std::int64_t, double>> peaks;
  // Peaks at the limit itself are dropped, as are masses of 0 or less, since M1 is a divisor in
  // m*. The order of masses.All() is kept, and the loops below rely on it ascending.
  for (const auto& entry : masses.All()) {
    if (entry.second > options.minIntensity && entry.first > 0) {
      peaks.push_back(entry);
    }
  }
  const bool json = options.format == Format::kJson;
  RecordStream records(RecordFormat(
      options.format, {"m1", "m2", "loss", "mstar", "m1_intensity", "m2_intensity", "broad_peak"}));
  // Both indices count down, the test coming before the decrement so that the unsigned value is
  // not used after wrapping. Three peaks give the pairs (2,1), (2,0) and (1,0), so M1 is the
  // heavier and the rows descend.
  for (std::size_t i = peaks.size(); i-- > 0;) {
    for (std::size_t j = i; j-- > 0;) {
      const auto [m1, i1] = peaks[i];
      const auto [m2, i2] = peaks[j];
      if (spectrum::IsIsotopePeak(chosen, masses, m1, m2)) {
        continue;  // an ion and its own isotope peak: no fragmentation
      }
      const Candidate pair{0, static_cast<double>(m1), static_cast<double>(m2)};
      // For M1 105 and M2 77 this is 77 * 77 / 105, about 56.467, beside a loss of 28.
      const long double mstar = ApparentMassOf(pair);
      std::string broad;
      if (chosen.continuous) {
        const bool at = spectrum::BroadPeakAt(candidates, static_cast<double>(mstar));
        broad = json ? (at ? "true" : "false") : (at ? "yes" : "no");
      } else if (json) {
        broad = "null";
      }
      records.Add({Fixed3(static_cast<long double>(m1), options.format),
                   Fixed3(static_cast<long double>(m2), options.format),
                   Fixed3(static_cast<long double>(m1 - m2), options.format),
                   Fixed3(mstar, options.format), Percent(i1, options.format),
                   Percent(i2, options.format), broad});
    }
  }
  records.End();
  return refusals ? 1 : 0;
}

int RunCandidates(const Options& options) {
  bool refusals = false;
  const Spectrum chosen = LoadChosenSpectrum(options, refusals);
  const Format format = options.format;
  // The columns depend on the charges and voltage options, from 8 names up to 13. The rows below
  // test the same options in the same order, and a column added here needs its field there.
  std::vector<std::string> names = {"apex", "width", "height", "m1", "m2"};
  if (options.charges) {
    names.insert(names.end(), {"z1", "z2"});
  }
  names.insert(names.end(), {"mstar", "m1_intensity", "m2_intensity"});
  if (options.charges) {
    // Where each ion's intensity was read: M / z.
    names.insert(names.end(), {"m1_mz", "m2_mz"});
  }
  if (options.voltage) {
    names.emplace_back("release_mev");
  }
  RecordStream records(RecordFormat(format, names));
  // The stream is ended without a record before the message, so the output is still complete for
  // its format.
  if (!chosen.continuous) {
    records.End();
    Report("spectrum " + std::to_string(chosen.index) + " of " +
           spectrum::ShownFileName(options.spectrumFile) +
           " is a list of peaks: metastable peaks show only in continuous (profile) data");
    return 1;
  }
  const RecordFormat& shape = records.format();
  // Heights are given relative to this: a peak of height 30 over a base peak of 1200 is written as
  // 2.5.
  const double base = spectrum::BasePeak(chosen.points);
  for (const spectrum::Peak& peak : spectrum::MetastableCandidates(chosen)) {
    const std::vector<std::string> broad = {Fixed3(peak.apex, format), Fixed3(peak.width, format),
                                            Percent(peak.height / base * 100, format)};
    const auto pairs = spectrum::PairsExplaining(chosen, peak, options.charges, options.voltage);
    // A broad peak that no pair explains still gets one record, its first three fields filled and
    // the rest marked missing up to the number of columns.
    if (pairs.empty()) {
      std::vector<std::string> fields = broad;
      fields.resize(names.size(), std::string(shape.Missing()));
      records.Add(fields);
    }
    // A peak with several pairs gives a record for each, all repeating its apex, width and height.
    for (const spectrum::PeakPair& pair : pairs) {
      std::vector<std::string> fields = broad;
      fields.push_back(Fixed3(pair.m1, format));
      fields.push_back(Fixed3(pair.m2, format));
      if (options.charges) {
        fields.push_back(std::to_string(pair.kind.charges.z1));
        fields.push_back(std::to_string(pair.kind.charges.z2));
      }
      fields.push_back(Fixed3(pair.mstar, format));
      fields.push_back(Percent(pair.m1Percent, format));
      fields.push_back(Percent(pair.m2Percent, format));
      if (options.charges) {
        fields.push_back(Percent(pair.mz1, format));
        fields.push_back(Percent(pair.mz2, format));
      }
      if (options.voltage) {
        // A pair that breaks apart and a peak no wider than the beam: said, never 0.
        fields.push_back(pair.release            ? Percent(*pair.release * 1000, format)
                         : pair.kind.dissociates ? shape.Text("not measurable")
                                                 : std::string(shape.Missing()));
      }
      records.Add(fields);
    }
  }
  records.End();
  return refusals ? 1 : 0;
}

}  // namespace quorvel::cli
