#include "SpectrumRun.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "Errors.h"
#include "FixedFormat.h"
#include "Output.h"
#include "Pipeline.h"
#include "RecordFormat.h"
#include "RegionalSettings.h"
#include "io/InputFile.h"
#include "search/CandidateSearch.h"
#include "spectrum/BroadPeakPairs.h"
#include "spectrum/IsotopePeaks.h"
#include "spectrum/Peaks.h"
#include "spectrum/SpectrumReader.h"

namespace quorvel::cli {
namespace {

using spectrum::Spectrum;

// Output is handed on in blocks of about this size.
constexpr std::size_t kBlock = std::size_t{1} << 20;

// The digits of the whole numbers below kCount, made once by std::to_chars and kept:
// most m/z and intensities of a library are such numbers, and four bytes are copied
// quicker than digits are made.
class SmallNumbers {
 public:
  static constexpr std::uint32_t kCount = 10000;

  static const SmallNumbers& Get() {
    static const SmallNumbers numbers;
    return numbers;
  }
  // The digits of `n` (below kCount) at `p`, with room for four bytes; returns their end.
  char* Put(std::uint32_t n, char* p) const {
    std::memcpy(p, digits_[n].data(), 4);
    return p + lengths_[n];
  }

 private:
  SmallNumbers() {
    for (std::uint32_t n = 0; n < kCount; ++n) {
      char* const end = std::to_chars(digits_[n].data(), digits_[n].data() + 4, n).ptr;
      lengths_[n] = static_cast<std::uint8_t>(end - digits_[n].data());
    }
  }

  std::array<std::array<char, 4>, kCount> digits_{};
  std::array<std::uint8_t, kCount> lengths_{};
};

// `value` in the shortest form that reads back the same, at `p` (room for 32 bytes);
// returns its end. A whole number (as most m/z and intensities of a library are) by its
// integer digits, which is the same text: below SmallNumbers::kCount from `small`, up to
// 2^32 by 32-bit ones, the quicker way.
char* PutNumber(double value, char* p, const SmallNumbers& small) {
  constexpr double kExact = 9007199254740992.0;  // 2^53
  constexpr double kWord = 4294967296.0;         // 2^32
  if (value >= 0 && value < kWord && !(value == 0 && std::signbit(value))) {
    const auto whole = static_cast<std::uint32_t>(value);
    if (static_cast<double>(whole) == value) {
      return whole < SmallNumbers::kCount ? small.Put(whole, p)
                                          : std::to_chars(p, p + 32, whole).ptr;
    }
  }
  const bool exact = value > -kExact && value < kExact && !(value == 0 && std::signbit(value));
  const auto whole = exact ? static_cast<std::int64_t>(value) : 0;
  return exact && static_cast<double>(whole) == value ? std::to_chars(p, p + 32, whole).ptr
                                                      : std::to_chars(p, p + 32, value).ptr;
}

void AppendNumber(double value, TextBuffer& out) {
  char* p = out.Room(32);
  out.Used(static_cast<std::size_t>(PutNumber(value, p, SmallNumbers::Get()) - p));
}

// The records of --peaks's tab and CSV.
const RecordFormat& PeakRecords(Format format) {
  static const RecordFormat tab(Format::kTab,
                                {"index", "title", "formula", "mion", "mz", "intensity"});
  static const RecordFormat csv(Format::kCsv,
                                {"index", "title", "formula", "mion", "mz", "intensity"});
  return format == Format::kTab ? tab : csv;
}

// The most bytes the text of one point of `s` takes in `format`.
std::size_t PointBytes(Format format, const Spectrum& s) {
  // Two numbers of up to 32 bytes and what joins and ends them; in tab and CSV each point
  // repeats the spectrum's fields, padded to whole blocks of 32 (see AppendPeaks).
  constexpr std::size_t kNumbers = 2 * 32 + 8;
  if (format == Format::kJson) {
    return kNumbers;
  }
  const std::size_t fields = 2 * (s.title.size() + (s.formula ? s.formula->size() : 0)) + 64;
  return (fields + 31) / 32 * 32 + kNumbers;
}

// The text of the points [from, to) of `s`: in JSON the spectrum's object opens with the
// first point and closes with the last (`first`: the first spectrum of the output).
void AppendPeaks(Format format, const Spectrum& s, bool first, std::size_t from, std::size_t to,
                 TextBuffer& out) {
  const std::string formula = s.formula ? *s.formula : std::string();
  const std::string mion = s.mion ? std::to_string(*s.mion) : std::string();
  if (format == Format::kJson) {
    if (from == 0) {
      out.Append(first ? "\n" : ",\n");
      out.Append("{\"index\": " + std::to_string(s.index) + ", \"title\": " + JsonString(s.title) +
                 ", \"formula\": " + (s.formula ? JsonString(*s.formula) : "null") +
                 ", \"mion\": " + (s.mion ? mion : "null") + ", \"points\": [");
    }
    for (std::size_t i = from; i < to; ++i) {
      out.Append(i == 0 ? "[" : ", [");
      AppendNumber(s.points[i].mz, out);
      out.Append(", ");
      AppendNumber(s.points[i].intensity, out);
      out.Append("]");
    }
    if (to == s.points.size()) {
      out.Append("]}");
    }
    return;
  }
  const RecordFormat& records = PeakRecords(format);
  const std::string prefix = std::to_string(s.index) + std::string(records.Lead(1)) +
                             records.Text(s.title) + std::string(records.Lead(2)) +
                             records.Text(formula) + std::string(records.Lead(3)) + mion +
                             std::string(records.Lead(4));
  const char join = records.Lead(5)[0];
  const std::string_view end = records.Close();
  // The prefix is copied in whole blocks of kBlockCopy bytes (the bytes after it are
  // written over), which the compiler makes a few moves.
  constexpr std::size_t kBlockCopy = 32;
  const std::size_t blocks = (prefix.size() + kBlockCopy - 1) / kBlockCopy;
  std::string padded = prefix;
  padded.resize(blocks * kBlockCopy);
  const std::size_t longest = blocks * kBlockCopy + std::size_t{2 * 32 + 3};
  char* const start = out.Room((to - from) * longest);
  char* p = start;
  const SmallNumbers& small = SmallNumbers::Get();
  for (std::size_t i = from; i < to; ++i) {
    const spectrum::Point& point = s.points[i];
    for (std::size_t b = 0; b < blocks; ++b) {
      std::memcpy(p + b * kBlockCopy, padded.data() + b * kBlockCopy, kBlockCopy);
    }
    p += prefix.size();
    p = PutNumber(point.mz, p, small);
    *p++ = join;
    p = PutNumber(point.intensity, p, small);
    p = std::copy(end.begin(), end.end(), p);
  }
  out.Used(static_cast<std::size_t>(p - start));
}

}  // namespace

void ReportText(const std::string& messages) {
  std::string_view rest = messages;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    ReportAfterOutput(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
}

void ReportMessages(spectrum::SpectrumReader& reader) {
  ReportText(reader.TakeMessages());
}

std::string Fixed3(long double value, Format format) {
  char text[kFixed3Capacity + 16];
  const std::size_t length = format == Format::kTab
                                 ? FormatFixed3Field(value, DecimalSeparator(), 10, text)
                                 : FormatFixed3(value, '.', text);
  return std::string(text, length);
}

std::string Percent(double value, Format format) {
  return OneDecimal(value, format == Format::kTab ? DecimalSeparator() : '.');
}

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
  refusals = reader.Refused() != 0;
  ReportMessages(reader);
  if (!chosen) {
    throw Error(spectrum::ShownFileName(options.spectrumFile) + " holds no spectrum " +
                std::to_string(options.index) + " that could be read");
  }
  return std::move(*chosen);
}

int RunPeaks(const Options& options) {
  // Spectra are read here a stretch at a time, finished and written out as text on
  // every core, and handed on in order with the messages met before each stretch. What
  // a stretch holds is bounded by its points and its text, not by its spectra, so that a
  // file of huge spectra (a DUP count asks for millions of points in a few bytes) costs
  // no more memory than a library: a stretch ends once it holds kStretchPoints points,
  // and text beyond kStretchText bytes is made and written a piece at a time as the
  // stretch is emitted.
  constexpr std::size_t kMostSpectra = 256;
  constexpr std::size_t kStretchPoints = std::size_t{1} << 20;
  constexpr std::size_t kStretchText = std::size_t{4} << 20;
  // The room of the points a stretch keeps for the spectra read into it next.
  constexpr std::size_t kKeptPoints = std::size_t{1} << 20;
  // The memory grows with the stretches in flight, each of which may hold a spectrum of
  // kMaxPoints: two of them, one being read while the other is finished and written,
  // with one worker; the one reading thread sets the pace anyway, and a third stretch
  // would hold a third huge spectrum while the output is slow to take it.
  constexpr std::size_t kInFlight = 2;
  struct Stretch {
    std::vector<Spectrum> spectra;
    std::vector<spectrum::DataKind> kinds;
    std::size_t count = 0;
    bool first = false;
    std::string messages;
    TextBuffer text;
    // Where its text has come to: a spectrum, and a point of it.
    std::size_t spectrum = 0;
    std::size_t point = 0;
  };
  const Format format = options.format;
  // Appends the stretch's text from where it has come to, until it is whole or holds
  // kStretchText bytes; true once it is whole.
  const auto appendText = [format](Stretch& stretch) {
    for (; stretch.spectrum < stretch.count; ++stretch.spectrum, stretch.point = 0) {
      const Spectrum& s = stretch.spectra[stretch.spectrum];
      const bool first = stretch.first && stretch.spectrum == 0;
      const std::size_t piece = std::max<std::size_t>(1, kBlock / PointBytes(format, s));
      do {
        const std::size_t to = std::min(s.points.size(), stretch.point + piece);
        AppendPeaks(format, s, first, stretch.point, to, stretch.text);
        stretch.point = to;
        if (stretch.text.size() >= kStretchText && to < s.points.size()) {
          return false;
        }
      } while (stretch.point < s.points.size());
      if (stretch.text.size() >= kStretchText && stretch.spectrum + 1 < stretch.count) {
        ++stretch.spectrum;
        stretch.point = 0;
        return false;
      }
    }
    return true;
  };
  const InputFile file(options.spectrumFile, spectrum::ShownFileName(options.spectrumFile));
  spectrum::SpectrumReader reader(file.get(), options.spectrumFile);
  TextBuffer start;
  if (format == Format::kJson) {
    start.Append("[");
  } else {
    PeakRecords(format).Begin(start);
  }
  WriteStandardOutput(start.View());
  bool any = false;
  const std::function<bool(Stretch&)> fill = [&](Stretch& stretch) {
    stretch.spectra.resize(kMostSpectra);
    stretch.kinds.assign(kMostSpectra, spectrum::DataKind::kUnsaid);
    stretch.count = 0;
    stretch.first = !any;
    std::size_t points = 0;
    spectrum::DataKind kind = spectrum::DataKind::kUnsaid;
    while (stretch.count < kMostSpectra && points < kStretchPoints &&
           reader.NextUnfinished(stretch.spectra[stretch.count], kind)) {
      points += stretch.spectra[stretch.count].points.size();
      stretch.kinds[stretch.count++] = kind;
    }
    stretch.messages = reader.TakeMessages();
    any = any || stretch.count != 0;
    return stretch.count != 0 || !stretch.messages.empty();
  };
  const std::function<void(Stretch&)> make = [&](Stretch& stretch) {
    stretch.text.Clear();
    stretch.spectrum = 0;
    stretch.point = 0;
    for (std::size_t i = 0; i < stretch.count; ++i) {
      spectrum::Finish(stretch.spectra[i], stretch.kinds[i], false);
    }
    appendText(stretch);
  };
  const std::function<void(Stretch&)> emit = [&](Stretch& stretch) {
    ReportText(stretch.messages);
    WriteStandardOutput(stretch.text.View());
    for (bool whole = stretch.spectrum >= stretch.count; !whole;) {
      stretch.text.Clear();
      whole = appendText(stretch);
      WriteStandardOutput(stretch.text.View());
    }
    // The room of huge spectra is given back; that of the others is kept for the next.
    std::size_t kept = 0;
    for (Spectrum& s : stretch.spectra) {
      kept += s.points.capacity();
      if (kept > kKeptPoints) {
        std::vector<spectrum::Point>().swap(s.points);
        std::vector<spectrum::Peak>().swap(s.peaks);
      }
    }
  };
  // The reading thread does nothing but read; a worker finishes the spectra and makes
  // their text, and a writer thread passes it on.
  RunInOrder<Stretch>(1, fill, make, emit, kInFlight, EmitOn::kWriter);
  TextBuffer end;
  if (format == Format::kJson) {
    end.Append(any ? "\n]\n" : "]\n");
  }
  WriteStandardOutput(end.View());
  FlushStandardOutput();
  return reader.Refused() == 0 ? 0 : 1;
}

int RunTransitions(const Options& options) {
  bool refusals = false;
  const Spectrum chosen = LoadChosenSpectrum(options, refusals);
  const spectrum::WholeMasses masses(chosen);
  const auto candidates = spectrum::MetastableCandidates(chosen);
  std::vector<std::pair<std::int64_t, double>> peaks;
  for (const auto& entry : masses.All()) {
    if (entry.second > options.minIntensity && entry.first > 0) {
      peaks.push_back(entry);
    }
  }
  const bool json = options.format == Format::kJson;
  RecordStream records(RecordFormat(
      options.format, {"m1", "m2", "loss", "mstar", "m1_intensity", "m2_intensity", "broad_peak"}));
  for (std::size_t i = peaks.size(); i-- > 0;) {
    for (std::size_t j = i; j-- > 0;) {
      const auto [m1, i1] = peaks[i];
      const auto [m2, i2] = peaks[j];
      if (spectrum::IsIsotopePeak(chosen, masses, m1, m2)) {
        continue;  // an ion and its own isotope peak: no fragmentation
      }
      const Candidate pair{0, static_cast<double>(m1), static_cast<double>(m2)};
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
  if (!chosen.continuous) {
    records.End();
    Report("spectrum " + std::to_string(chosen.index) + " of " +
           spectrum::ShownFileName(options.spectrumFile) +
           " is a list of peaks: metastable peaks show only in continuous (profile) data");
    return 1;
  }
  const RecordFormat& shape = records.format();
  const double base = spectrum::BasePeak(chosen.points);
  for (const spectrum::Peak& peak : spectrum::MetastableCandidates(chosen)) {
    const std::vector<std::string> broad = {Fixed3(peak.apex, format), Fixed3(peak.width, format),
                                            Percent(peak.height / base * 100, format)};
    const auto pairs = spectrum::PairsExplaining(chosen, peak, options.charges, options.voltage);
    if (pairs.empty()) {
      std::vector<std::string> fields = broad;
      fields.resize(names.size(), std::string(shape.Missing()));
      records.Add(fields);
    }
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
