#include "PeakText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Output.h"
#include "RecordFormat.h"
#include "SpectrumRun.h"
#include "spectrum/Peaks.h"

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
    const Entry entry = entries_[n];
    std::memcpy(p, entry.digits.data(), 4);
    return p + entry.length;
  }

 private:
  SmallNumbers() {
    for (std::uint32_t n = 0; n < kCount; ++n) {
      Entry& entry = entries_[n];
      char* const end = std::to_chars(entry.digits.data(), entry.digits.data() + 4, n).ptr;
      entry.length = static_cast<std::uint32_t>(end - entry.digits.data());
    }
  }

  // A number's digits and their count side by side, read in one load.
  struct alignas(8) Entry {
    std::array<char, 4> digits{};
    std::uint32_t length = 0;
  };
  std::array<Entry, kCount> entries_{};
};

// `value` in the shortest form that reads back the same, at `p` (room for 32 bytes);
// returns its end. A whole number is the same text as its integer digits, and those are
// made the quicker way: up to 2^53 by integer digits, and below SmallNumbers::kCount (as
// most m/z and intensities of a library are) from `small`, inline, the rest out of line.
[[gnu::noinline]] char* PutOtherNumber(double value, char* p) {
  constexpr double kExact = 9007199254740992.0;  // 2^53
  const bool exact = value > -kExact && value < kExact && !(value == 0 && std::signbit(value));
  const auto whole = exact ? static_cast<std::int64_t>(value) : 0;
  return exact && static_cast<double>(whole) == value ? std::to_chars(p, p + 32, whole).ptr
                                                      : std::to_chars(p, p + 32, value).ptr;
}

inline char* PutNumber(double value, char* p, const SmallNumbers& small) {
  // The bits of the doubles from +0 up to below kCount, read as integers, are those below
  // the bits of kCount: one comparison leaves out the negative numbers (-0 too), NaN and
  // the larger ones.
  constexpr auto kCountBits =
      std::bit_cast<std::uint64_t>(static_cast<double>(SmallNumbers::kCount));
  if (std::bit_cast<std::uint64_t>(value) < kCountBits) {
    const auto whole = static_cast<std::uint32_t>(value);
    if (static_cast<double>(whole) == value) {
      return small.Put(whole, p);
    }
  }
  return PutOtherNumber(value, p);
}

// Whether the m/z and intensity of each of the `n` points at `points` is a whole number
// that PutNumber takes from SmallNumbers (not -0), and then those numbers, in `whole`, two
// a point. The points are told two numbers at once, so that a run of them is written
// without a test a number.
bool SmallWholeNumbers(const spectrum::Point* points, std::size_t n, std::uint32_t* whole) {
#if defined(__SSE2__)
  const __m128d count = _mm_set1_pd(SmallNumbers::kCount);
  __m128d fits = _mm_castsi128_pd(_mm_set1_epi32(-1));
  __m128d signs = _mm_setzero_pd();
  for (std::size_t i = 0; i < n; ++i) {
    const __m128d pair = _mm_loadu_pd(&points[i].mz);
    const __m128i truncated = _mm_cvttpd_epi32(pair);  // exact below kCount
    // Below kCount (not NaN) and whole; a sign, of -0 too, is looked at once at the end.
    fits = _mm_and_pd(fits, _mm_and_pd(_mm_cmplt_pd(pair, count),
                                       _mm_cmpeq_pd(_mm_cvtepi32_pd(truncated), pair)));
    signs = _mm_or_pd(signs, pair);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(whole + 2 * i), truncated);
  }
  return _mm_movemask_pd(fits) == 3 && _mm_movemask_pd(signs) == 0;
#else
  for (std::size_t i = 0; i < n; ++i) {
    for (const double value : {points[i].mz, points[i].intensity}) {
      if (!(value >= 0 && value < SmallNumbers::kCount) || std::signbit(value) ||
          static_cast<double>(static_cast<std::uint32_t>(value)) != value) {
        return false;
      }
      *whole++ = static_cast<std::uint32_t>(value);
    }
  }
  return true;
#endif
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
// first point and closes with the last (`first`: the first spectrum of the output). The
// fields repeated on every record are made in `prefix`, whose room is kept from one
// spectrum to the next.
void AppendPeaks(Format format, const Spectrum& s, bool first, std::size_t from, std::size_t to,
                 std::string& prefix, TextBuffer& out) {
  if (format == Format::kJson) {
    if (from == 0) {
      const std::string mion = s.mion ? std::to_string(*s.mion) : std::string("null");
      out.Append(first ? "\n" : ",\n");
      out.Append("{\"index\": " + std::to_string(s.index) + ", \"title\": " + JsonString(s.title) +
                 ", \"formula\": " + (s.formula ? JsonString(*s.formula) : "null") +
                 ", \"mion\": " + mion + ", \"points\": [");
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
  const auto appendInteger = [&prefix](auto n) {
    std::array<char, 24> digits{};
    prefix.append(digits.data(),
                  std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr);
  };
  prefix.clear();
  appendInteger(s.index);
  prefix += records.Lead(1);
  records.AppendText(s.title, prefix);
  prefix += records.Lead(2);
  records.AppendText(s.formula ? std::string_view(*s.formula) : std::string_view(), prefix);
  prefix += records.Lead(3);
  if (s.mion) {
    appendInteger(*s.mion);
  }
  prefix += records.Lead(4);
  const char join = records.Lead(5)[0];
  const std::string_view end = records.Close();
  // The prefix is copied in whole blocks of kBlockCopy bytes (the bytes after it are
  // written over), which the compiler makes a few moves; most prefixes fit in two, which
  // are held in registers.
  constexpr std::size_t kBlockCopy = 32;
  const std::size_t blocks = (prefix.size() + kBlockCopy - 1) / kBlockCopy;
  const std::size_t longest = blocks * kBlockCopy + std::size_t{2 * 32 + 3};
  char* const start = out.Room((to - from) * longest);
  char* p = start;
  const SmallNumbers& small = SmallNumbers::Get();
  const std::size_t lead = prefix.size();
  const spectrum::Point* const pointsAt = s.points.data();
  // The points a run at a time: a run of small whole numbers (most of them) is written
  // from their digits alone, any other number by PutNumber.
  constexpr std::size_t kRun = 128;
  std::array<std::uint32_t, 2 * kRun> whole;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  const auto points = [&, lead, pointsAt](const auto& copyPrefix) {
    // One record: the fields, the m/z and the intensity as `put` writes them, the end.
    const auto record = [&](const auto& put, auto mz, auto intensity) {
      copyPrefix(p);
      p += lead;
      p = put(mz, p);
      *p++ = join;
      p = put(intensity, p);
      std::memcpy(p, end.data(), 2);  // "\r\n" or "\n", room for two held
      p += end.size();
    };
    const auto putSmall = [&small](std::uint32_t n, char* at) { return small.Put(n, at); };
    const auto putAny = [&small](double value, char* at) { return PutNumber(value, at, small); };
    for (std::size_t run = from; run < to; run += kRun) {
      const std::size_t n = std::min(kRun, to - run);
      if (SmallWholeNumbers(pointsAt + run, n, whole.data())) {
        for (std::size_t i = 0; i < n; ++i) {
          record(putSmall, whole[2 * i], whole[2 * i + 1]);
        }
      } else {
        for (std::size_t i = run; i < run + n; ++i) {
          record(putAny, pointsAt[i].mz, pointsAt[i].intensity);
        }
      }
    }
  };
  if (blocks <= 2) {
    std::array<char, 2 * kBlockCopy> held{};
    std::memcpy(held.data(), prefix.data(), prefix.size());
#if defined(__SSE2__)
    // In registers: bytes copied from memory are loaded again after every store of the
    // text, which may be to any byte.
    const auto block = [&held](std::size_t at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(held.data() + at));
    };
    const __m128i b0 = block(0);
    const __m128i b1 = block(16);
    const __m128i b2 = block(32);
    const __m128i b3 = block(48);
    points([=](char* at) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), b0);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 16), b1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 32), b2);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 48), b3);
    });
#else
    points([&held](char* at) { std::memcpy(at, held.data(), held.size()); });
#endif
  } else {
    prefix.resize(blocks * kBlockCopy);
    points([&](char* at) {
      for (std::size_t b = 0; b < blocks; ++b) {
        std::memcpy(at + b * kBlockCopy, prefix.data() + b * kBlockCopy, kBlockCopy);
      }
    });
  }
  out.Used(static_cast<std::size_t>(p - start));
}

constexpr std::size_t kMostSpectra = 256;
constexpr std::size_t kStretchPoints = std::size_t{1} << 20;
// The room of the points a stretch keeps for the spectra read into it next.
constexpr std::size_t kKeptPoints = std::size_t{1} << 20;

// Asks for the points of a spectrum to be brought into the cache, up to kPrefetched
// bytes: the spectra were read on another core, and each one's points lie apart from
// the others', too few of them for the processor to see a stream to fetch.
void PrefetchPoints(const Spectrum& s) {
  constexpr std::size_t kPrefetched = std::size_t{4} << 10;
  const char* const begin = reinterpret_cast<const char*>(s.points.data());
  const std::size_t bytes = std::min(kPrefetched, s.points.size() * sizeof(spectrum::Point));
  for (std::size_t at = 0; at < bytes; at += 64) {
    __builtin_prefetch(begin + at);
  }
}

// Starts the stretch's text afresh: none of it made yet.
void StartText(PeakStretch& stretch) {
  stretch.text.Clear();
  stretch.spectrum = 0;
  stretch.point = 0;
}

}  // namespace

bool ReadStretch(spectrum::SpectrumReader& reader, PeakStretch& stretch, Finishing finishing) {
  stretch.spectra.resize(kMostSpectra);
  stretch.kinds.assign(kMostSpectra, spectrum::DataKind::kUnsaid);
  stretch.count = 0;
  std::size_t points = 0;
  spectrum::DataKind kind = spectrum::DataKind::kUnsaid;
  while (stretch.count < kMostSpectra && points < kStretchPoints &&
         reader.NextUnfinished(stretch.spectra[stretch.count], kind)) {
    spectrum::Spectrum& read = stretch.spectra[stretch.count];
    if (finishing == Finishing::kAsRead) {
      spectrum::Finish(read, kind, false);
    }
    points += read.points.size();
    stretch.kinds[stretch.count++] = kind;
  }
  stretch.messages = reader.TakeMessages();
  if (finishing == Finishing::kAsRead) {
    StartText(stretch);
  }
  return stretch.count != 0 || !stretch.messages.empty();
}

void FinishStretch(PeakStretch& stretch) {
  StartText(stretch);
  for (std::size_t i = 0; i < stretch.count; ++i) {
    spectrum::Finish(stretch.spectra[i], stretch.kinds[i], false);
  }
}

bool AppendStretchText(Format format, PeakStretch& stretch, std::size_t most) {
  for (; stretch.spectrum < stretch.count; ++stretch.spectrum, stretch.point = 0) {
    const Spectrum& s = stretch.spectra[stretch.spectrum];
    if (stretch.spectrum + 1 < stretch.count) {
      PrefetchPoints(stretch.spectra[stretch.spectrum + 1]);
    }
    const bool first = stretch.first && stretch.spectrum == 0;
    const std::size_t piece = std::max<std::size_t>(1, kBlock / PointBytes(format, s));
    do {
      const std::size_t to = std::min(s.points.size(), stretch.point + piece);
      AppendPeaks(format, s, first, stretch.point, to, stretch.prefix, stretch.text);
      stretch.point = to;
      if (stretch.text.size() >= most && to < s.points.size()) {
        return false;
      }
    } while (stretch.point < s.points.size());
    if (stretch.text.size() >= most && stretch.spectrum + 1 < stretch.count) {
      ++stretch.spectrum;
      stretch.point = 0;
      return false;
    }
  }
  return true;
}

void WriteStretch(Format format, PeakStretch& stretch) {
  ReportText(stretch.messages);
  WriteStandardOutput(stretch.text.View());
  for (bool whole = stretch.spectrum >= stretch.count; !whole;) {
    stretch.text.Clear();
    whole = AppendStretchText(format, stretch, kStretchText);
    WriteStandardOutput(stretch.text.View());
  }
  std::size_t kept = 0;
  for (Spectrum& s : stretch.spectra) {
    kept += s.points.capacity();
    if (kept > kKeptPoints) {
      std::vector<spectrum::Point>().swap(s.points);
      std::vector<spectrum::Peak>().swap(s.peaks);
    }
  }
}

void WritePeaksStart(Format format) {
  TextBuffer start;
  if (format == Format::kJson) {
    start.Append("[");
  } else {
    PeakRecords(format).Begin(start);
  }
  WriteStandardOutput(start.View());
}

void WritePeaksEnd(Format format, bool any) {
  TextBuffer end;
  if (format == Format::kJson) {
    end.Append(any ? "\n]\n" : "]\n");
  }
  WriteStandardOutput(end.View());
  FlushStandardOutput();
}

}  // namespace quorvel::cli
