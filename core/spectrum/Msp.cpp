#include "spectrum/Msp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chemistry/Formula.h"
#include "io/Text.h"
#include "spectrum/SpectrumFormula.h"

namespace quorvel::spectrum {
namespace {

bool IsPeakSeparator(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case ',':
    case ';':
    case ':':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '\r':
      return true;
    default:
      return false;
  }
}

// How much of a line a message quotes.
constexpr std::size_t kShown = 30;

std::string Shown(std::string_view text) {
  return spectrum::Shown(text, kShown);
}

// Reads a number of a plain list's field: a decimal comma where `commaIsDecimal`.
// False, with `grouped` set, where it may hold a thousands separator.
bool FieldNumber(std::string_view field, bool commaIsDecimal, double& value, bool& grouped) {
  field = Trimmed(field);
  std::string text(field);
  const std::size_t comma = text.find(',');
  const std::size_t point = text.find('.');
  grouped = false;
  if (comma != std::string::npos) {
    const bool groupLike = comma + 4 == text.size() ||
                           text.find(',', comma + 1) != std::string::npos ||
                           point != std::string::npos;
    if (!commaIsDecimal || groupLike) {
      grouped = true;
      return false;
    }
    text[comma] = '.';
  }
  std::string_view rest = text;
  return TakeNumber(rest, value) && rest.empty();
}

// IsPeakSeparator as a table, without the CR that ends a line.
constexpr auto kPlainSeparators = [] {
  std::array<bool, 256> table{};
  for (const char c : std::string_view(" \t,;:()[]{}")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();

// The first byte from `p` on that is no separator of kPlainSeparators, or `end`.
inline const char* SeparatorsPassed(const char* p, const char* end) {
  while (p != end && kPlainSeparators[static_cast<unsigned char>(*p)]) {
    ++p;
  }
  return p;
}

// Past the quoted annotation that opens at `p` (a quote) and the separators after it;
// nullptr where the quote is not closed on its line before `end`.
inline const char* AnnotationPassed(const char* p, const char* end) {
  const char* close = p + 1;
  while (close != end && *close != '"' && *close != '\n' && *close != '\r') {
    ++close;
  }
  return close == end || *close != '"' ? nullptr : SeparatorsPassed(close + 1, end);
}

// The point of two whole numbers of one to seven digits, `mzDigits` digits at `mz` and
// `intensityDigits` at `intensity`, each read from the eight bytes at its start. Both are
// read at once, as DigitsValue reads one: the digits moved to the high bytes of their half,
// then pairs, fours and eights of digits joined by multiplications, and both made doubles.
inline Point PairOfNumbers(const char* mz, int mzDigits, const char* intensity,
                           int intensityDigits) {
#if defined(__SSE2__)
  const std::uint64_t high = LittleEndianBytes(mz) << (8 * (8 - mzDigits));
  const std::uint64_t low = LittleEndianBytes(intensity) << (8 * (8 - intensityDigits));
  const __m128i digits =
      _mm_and_si128(_mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high)),
                    _mm_set1_epi8(0x0F));
  // Each pair: its first digit (the even byte) times ten, and its second.
  const __m128i pairs = _mm_add_epi16(
      _mm_mullo_epi16(_mm_and_si128(digits, _mm_set1_epi16(0x00FF)), _mm_set1_epi16(10)),
      _mm_srli_epi16(digits, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));  // times 100 and 1
  const __m128i eights =                                                    // times 10000 and 1
      _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
  Point point;
  _mm_storeu_pd(&point.mz, _mm_cvtepi32_pd(eights));
  return point;
#else
  return Point{static_cast<double>(DigitsValue(LittleEndianBytes(mz), mzDigits)),
               static_cast<double>(DigitsValue(LittleEndianBytes(intensity), intensityDigits))};
#endif
}

// The bytes held after a line's start that TakeTwoNumberLine needs.
constexpr std::ptrdiff_t kTwoNumberBytes = 32;

// The commonest peak line, "m/z intensity" as two whole numbers of up to seven digits
// with one blank or TAB between them and a LF or CR LF after, told from its first 16
// bytes at once (with kTwoNumberBytes held from `p`). Where the line at `p` is one, stores
// its numbers and returns where the next line starts; else nullptr, for the general way.
[[gnu::always_inline]] inline const char* TakeTwoNumberLine(const char* p, Point& point) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i above0 = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const auto mask = [](__m128i lanes) { return static_cast<unsigned>(_mm_movemask_epi8(lanes)); };
  const unsigned digits = mask(_mm_cmpeq_epi8(_mm_min_epu8(above0, _mm_set1_epi8(9)), above0));
  const unsigned blanks = mask(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))));
  const int first = std::countr_one(digits);
  if (first == 0 || first > 7 || ((blanks >> first) & 1U) == 0) {
    return nullptr;
  }
  const int second = first + 1;
  const int length = std::countr_one(digits >> second);
  if (length == 0 || length > 7) {
    return nullptr;
  }
  const char* end = p + second + length;
  if (*end == '\r' && end[1] == '\n') {
    ++end;
  } else if (*end != '\n') {
    return nullptr;
  }
  point = PairOfNumbers(p, first, p + second, length);
  return end + 1;
#else
  static_cast<void>(p);
  static_cast<void>(point);
  return nullptr;
#endif
}

#if defined(__SSE2__)
// Of the `length` bytes at `at` (up to 64, read sixteen at a time): the separators of
// kPlainSeparators other than blanks and TABs, a bit each, the first byte's lowest. They
// are looked for only where a line holds bytes that PeakByteMasks does not tell.
inline std::uint64_t OtherSeparators(const char* at, std::ptrdiff_t length) {
  std::uint64_t others = 0;
  for (std::ptrdiff_t block = 0; block < length; block += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + block));
    // Pairs of them differ in one bit, which is cleared: "()" and ":;" in the lowest,
    // "[{" and "]}" in 0x20.
    const __m128i low = _mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xFE)));
    const __m128i case20 = _mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xDF)));
    const __m128i separator =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')),
                                  _mm_or_si128(_mm_cmpeq_epi8(low, _mm_set1_epi8('(')),
                                               _mm_cmpeq_epi8(low, _mm_set1_epi8(':')))),
                     _mm_or_si128(_mm_cmpeq_epi8(case20, _mm_set1_epi8('[')),
                                  _mm_cmpeq_epi8(case20, _mm_set1_epi8(']'))));
    others |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(separator))} << block;
  }
  return others;
}

// Of the `length` bytes at `at` (up to 64, read sixteen at a time), a bit each, the first
// byte's lowest: which are digits, which separators (blanks and TABs, the commonest, and
// with `others` the rest of kPlainSeparators too), and which double quotes or CRs.
struct PeakMasks {
  std::uint64_t digits = 0;
  std::uint64_t separators = 0;
  std::uint64_t quotes = 0;
  std::uint64_t returns = 0;
};
inline PeakMasks PeakByteMasks(const char* at, std::ptrdiff_t length, bool others) {
  const auto mask = [](__m128i lanes) {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(lanes))};
  };
  PeakMasks masks;
  for (std::ptrdiff_t block = 0; block < length; block += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + block));
    const __m128i above0 = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(above0, _mm_set1_epi8(9)), above0);
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')));
    masks.digits |= mask(digit) << block;
    masks.separators |= mask(blank) << block;
    masks.quotes |= mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))) << block;
    masks.returns |= mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))) << block;
  }
  if (others) {
    masks.separators |= OtherSeparators(at, length);
  }
  return masks;
}
#endif

// The most pairs TakeShortPairs reads at once, and the bytes it looks at (with the
// eight from a number's start that its digits are read from).
constexpr std::size_t kBlockPairs = 16;
constexpr std::ptrdiff_t kBlockBytes = 64;
constexpr std::ptrdiff_t kBlockHeld = kBlockBytes + 8;

// Pairs of whole numbers of one to seven digits from `p`, which is at a digit: as many
// as the next kBlockBytes bytes hold whole, where those bytes up to the first that is
// neither a digit nor a separator of kPlainSeparators (a line end, a quote, a point, a
// letter) are digits and separators only, each number followed by a separator. The
// bytes are told apart at once and the numbers read from their bytes independently, so
// that no number waits for the one before it: on a line of a whole record's pairs this
// is quicker than one number at a time, on lines of a few pairs (TakeWholePairsLine's)
// no quicker. Stores them in `out` (room for `most`), moves `p` to the separator after
// the last intensity and returns how many; 0, moving nothing, where no pair is whole
// there or fewer than kBlockHeld bytes are held.
inline std::size_t TakeShortPairs(const char*& p, const char* end, Point* out, std::size_t most) {
#if defined(__SSE2__)
  if (end - p < kBlockHeld || most == 0) {
    return 0;
  }
  const PeakMasks masks = PeakByteMasks(p, kBlockBytes, false);
  const std::uint64_t digits = masks.digits;
  std::uint64_t separators = masks.separators;
  // Only the bytes before the first other one count; a number must end before it, with a
  // separator after its last digit. The other separators are looked for where one ends
  // the blanks, TABs and digits.
  int valid = std::countr_one(digits | separators);
  if (valid < kBlockBytes && kPlainSeparators[static_cast<unsigned char>(p[valid])]) {
    separators |= OtherSeparators(p, kBlockBytes);
    valid = std::countr_one(digits | separators);
  }
  const std::uint64_t inside = valid == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << valid) - 1;
  std::uint64_t starts = digits & ~(digits << 1) & inside;
  std::uint64_t lasts = digits & (separators >> 1) & inside;
  std::size_t n = 0;
  int after = 0;  // the byte after the last intensity taken
  while (n < most) {
    const int mzStart = std::countr_zero(starts);
    const int mzLast = std::countr_zero(lasts);
    starts &= starts - 1;
    lasts &= lasts - 1;
    const int start = std::countr_zero(starts);
    const int last = std::countr_zero(lasts);
    starts &= starts - 1;
    lasts &= lasts - 1;
    // 64 where a mask is empty: the pair is not whole in the bytes that count.
    if (last >= valid || mzLast - mzStart >= 7 || last - start >= 7 || mzLast >= start) {
      break;
    }
    out[n++] = PairOfNumbers(p + mzStart, mzLast - mzStart + 1, p + start, last - start + 1);
    after = last + 1;
  }
  p += after;
  return n;
#else
  static_cast<void>(p);
  static_cast<void>(end);
  static_cast<void>(out);
  static_cast<void>(most);
  return 0;
#endif
}

// A line of pairs of whole numbers of one to seven digits, as many as it holds, between
// separators of kPlainSeparators, each maybe followed by a quoted annotation, ending in LF
// or CR LF: the layouts of most libraries
// ("41 999; 43 12;", "41\t999"), read with less care than the general way needs. Where
// the line at `p` is one whose pairs fit in the `room` of `most` points, stores them and
// their `count` and returns where the next line starts; else nullptr, for the general way
// (which reads any other line, or refuses it).
inline const char* TakeWholePairsLine(const char* p, const char* end, Point* room, std::size_t most,
                                      std::size_t& count) {
  const auto separator = [](char c) { return kPlainSeparators[static_cast<unsigned char>(c)]; };
  std::size_t n = 0;
  for (;;) {
    double mz = 0;
    double intensity = 0;
    // A whole number of up to seven digits leaves a byte of the eight it was read from.
    if (n == most || !TakeShortWholeNumber(p, end, mz) || !separator(*p)) {
      return nullptr;
    }
    p = SeparatorsPassed(p + 1, end);
    if (!TakeShortWholeNumber(p, end, intensity)) {
      return nullptr;
    }
    room[n++] = Point{mz, intensity};
    p = SeparatorsPassed(p, end);
    if (p == end) {
      return nullptr;
    }
    if (*p == '"') {
      p = AnnotationPassed(p, end);
      if (p == nullptr || p == end) {
        return nullptr;
      }
    }
    if (*p == '\n') {
      count = n;
      return p + 1;
    }
    if (*p == '\r') {
      if (end - p < 2 || p[1] != '\n') {
        return nullptr;  // a lone CR, or one the bytes held do not tell
      }
      count = n;
      return p + 2;
    }
    if (static_cast<unsigned char>(*p - '0') >= 10) {
      return nullptr;
    }
  }
}

// The longest line TakePairsOfLine reads.
constexpr std::ptrdiff_t kMaskedLine = 64;

// The pairs of whole numbers of one to seven digits on the line from `start` (a digit) to
// its LF at `lineFeed`, no more than kMaskedLine bytes on, where it holds digits and
// separators of kPlainSeparators only (a CR right before the LF too), each pair maybe
// followed by one quoted annotation closed on the line, as TakeWholePairsLine reads such a
// line. Its bytes are told apart sixteen at a time and its numbers read independently of
// each other, as TakeShortPairs reads them. Stores them in `out` (room for `most`) and
// their `count`; false, for the other ways, on any other line (a point, a sign, an odd
// count, a longer number, a quote elsewhere) or where they do not fit. Eight bytes after
// each number's start must be held.
inline bool TakePairsOfLine(const char* start, const char* lineFeed, Point* out, std::size_t most,
                            std::size_t& count, bool& others) {
#if defined(__SSE2__)
  const auto length = lineFeed - start;
  if (length > kMaskedLine) {
    return false;
  }
  const PeakMasks masks = PeakByteMasks(start, length, others);
  std::uint64_t digits = masks.digits;
  std::uint64_t separators = masks.separators;
  std::uint64_t quotes = masks.quotes;
  const std::uint64_t returns = masks.returns;
  // The bits [from, to) of a mask.
  const auto bits = [](std::int64_t from, std::int64_t to) {
    const std::uint64_t below = to == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    return below & ~((std::uint64_t{1} << from) - 1);
  };
  const std::uint64_t onLine = bits(0, length);
  quotes &= onLine;
  // The quoted bytes, from an opening quote to the one that closes it: a running XOR of
  // the quotes, which is 1 inside a quote; one open at the line's end is none closed.
  std::uint64_t quoted = 0;
  std::uint64_t openings = 0;
  if (quotes != 0) {
    std::uint64_t opened = quotes;
    for (int shift = 1; shift < 64; shift *= 2) {
      opened ^= opened << shift;
    }
    if (((opened >> (length - 1)) & 1U) != 0) {
      return false;
    }
    quoted = opened | quotes;
    openings = opened & quotes;
  }
  // A CR LF's CR is the last byte's only other one; a CR before it ends a line, quoted
  // or not.
  const std::uint64_t last = lineFeed[-1] == '\r' ? std::uint64_t{1} << (length - 1) : 0;
  digits &= onLine & ~quoted;
  if (!others && ((digits | separators | quoted | last) & onLine) != onLine) {
    separators |= OtherSeparators(start, length);
    others = true;  // the lines after it are likely to hold them too
  }
  if ((returns & onLine & ~last) != 0 ||
      ((digits | separators | quoted | last) & onLine) != onLine) {
    return false;
  }
  std::uint64_t starts = digits & ~(digits << 1);
  std::uint64_t ends = digits & ~(digits >> 1);
  std::size_t n = 0;
  // The pairs, told apart on a line without quotes (most lines) by their digits alone.
  const auto pairs = [&](auto annotated) {
    while (starts != 0) {
      const int mzStart = std::countr_zero(starts);
      const int mzEnd = std::countr_zero(ends);
      starts &= starts - 1;
      ends &= ends - 1;
      if (starts == 0 || n == most) {
        return false;  // a m/z without its intensity, or no room
      }
      const int intensityStart = std::countr_zero(starts);
      const int intensityEnd = std::countr_zero(ends);
      starts &= starts - 1;
      ends &= ends - 1;
      if (mzEnd - mzStart >= 7 || intensityEnd - intensityStart >= 7) {
        return false;
      }
      if constexpr (decltype(annotated)::value) {
        // No quote inside a pair, and one annotation at most after it.
        const std::uint64_t after =
            openings & bits(intensityEnd + 1, starts == 0 ? length : std::countr_zero(starts));
        if ((quoted & bits(mzStart, intensityEnd + 1)) != 0 || (after & (after - 1)) != 0) {
          return false;
        }
      }
      out[n++] = PairOfNumbers(start + mzStart, mzEnd - mzStart + 1, start + intensityStart,
                               intensityEnd - intensityStart + 1);
    }
    return true;
  };
  if (!(quotes == 0 ? pairs(std::false_type{}) : pairs(std::true_type{}))) {
    return false;
  }
  count = n;
  return n != 0;
#else
  static_cast<void>(start);
  static_cast<void>(lineFeed);
  static_cast<void>(out);
  static_cast<void>(most);
  static_cast<void>(count);
  static_cast<void>(others);
  return false;
#endif
}

// Adds the `held` points gathered in `batch` to `points`, and empties the batch.
inline void AddHeld(PlainBatch& batch, std::size_t& held, std::vector<Point>& points) {
  points.insert(points.end(), batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(held));
  held = 0;
}

// The bytes TakePlainPeakLines looks for line ends in at once.
constexpr std::ptrdiff_t kWindow = 1024;

// The bytes of the window whose LFs are found at once.
constexpr std::ptrdiff_t kChunk = 64;

// The LFs among the kChunk bytes at `p`, a bit each, the first byte's lowest.
inline std::uint64_t LineFeeds(const char* p) {
  std::uint64_t feeds = 0;
#if defined(__SSE2__)
  for (std::ptrdiff_t block = 0; block < kChunk; block += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + block));
    feeds |= std::uint64_t{static_cast<std::uint16_t>(
                 _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))))}
             << block;
  }
#else
  for (std::ptrdiff_t i = 0; i < kChunk; ++i) {
    feeds |= std::uint64_t{p[i] == '\n'} << i;
  }
#endif
  return feeds;
}

// Reads the peak lines at the start of `bytes` into `points` as the line by line path
// would, in one loop over the bytes: lines that start with a digit (after separators, as
// right-aligned columns and bracketed pairs do) and hold numbers and separators only, `group` (2 or
// 3) numbers to a point, and in pairs a quoted annotation after an intensity. Stops before the
// first line that is not such a line, is not wholly in `bytes`, or would bring the points beyond
// kMaxPoints: the line by line path reads that one.
Lines::Taken TakePlainPeakLines(std::string_view bytes, std::size_t group, PlainBatch& batch,
                                std::vector<Point>& points) {
  // Points are gathered in `batch` and added to `points` a batch at a time, at a line's
  // start; a line that holds more than the room left is left to the line by line path.
  constexpr std::size_t kBatch = std::tuple_size_v<PlainBatch>;
  std::size_t held = 0;
  Lines::Taken run;
  // Adds the points held to `points`, always or where they fill half the batch.
  const auto add = [&](bool always) {
    if (always || held > kBatch / 2) {
      AddHeld(batch, held, points);
    }
  };
  const auto taken = [&] {
    add(true);
    return run;
  };
  const char* const end = bytes.data() + bytes.size();
  const char* line = bytes.data();
  const auto separator = [](char c) { return kPlainSeparators[static_cast<unsigned char>(c)]; };
  for (;;) {
    // Lines of pairs a window of kWindow bytes at a time: their ends are found first, a
    // chunk of the window at a time, so that no line waits for the one before it to tell
    // where it starts, and each line is read where it starts. A line that is not read so,
    // or ends elsewhere than at the LF found, is left to the line by line way below. No
    // window is looked at for a line that does not start as a peak line does, as the one
    // after a record's peaks.
    if (group == 2 && end - line >= kWindow + kBlockHeld && held < kBatch &&
        static_cast<unsigned char>(*SeparatorsPassed(line, end - 1) - '0') < 10) {
      add(false);
      const std::size_t room = std::min(kBatch, kMaxPoints - std::min(kMaxPoints, points.size()));
      std::size_t lines = 0;
      const char* at = line;
      bool stopped = false;  // at a line not read so
      bool others = false;   // the lines hold separators other than blanks and TABs
      for (std::ptrdiff_t chunk = 0; chunk < kWindow && !stopped; chunk += kChunk) {
        for (std::uint64_t feeds = LineFeeds(line + chunk); feeds != 0; feeds &= feeds - 1) {
          const char* const next = line + chunk + std::countr_zero(feeds) + 1;
          // Most lines start with their m/z; else the line's LF, no separator, ends the
          // separators before it.
          std::size_t pairs = 1;
          bool read = held < room && TakeTwoNumberLine(at, batch[held]) == next;
          if (!read && held < room) {
            const char* const start = SeparatorsPassed(at, next);
            read =
                (start != at && TakeTwoNumberLine(start, batch[held]) == next) ||
                (static_cast<unsigned char>(*start - '0') < 10 &&
                 (TakePairsOfLine(start, next - 1, batch.data() + held, room - held, pairs,
                                  others) ||
                  TakeWholePairsLine(start, end, batch.data() + held, room - held, pairs) == next));
          }
          if (!read) {
            stopped = true;
            break;
          }
          held += pairs;
          ++lines;
          at = next;
        }
      }
      run.bytes = static_cast<std::size_t>(at - bytes.data());
      run.lines += lines;
      line = at;
      if (!stopped && lines != 0) {
        continue;
      }
    }
    // Right-aligned columns lead a line with blanks, bracketed pairs with a bracket; a
    // line of blanks alone ends a record.
    const char* const start = SeparatorsPassed(line, end);
    if (start == end || static_cast<unsigned char>(*start - '0') >= 10) {
      return taken();
    }
    add(false);
    std::size_t added = held;
    if (group == 2 && end - line >= kTwoNumberBytes && added < kBatch &&
        points.size() + added < kMaxPoints) {
      const char* const next = TakeTwoNumberLine(start, batch[added]);
      if (next != nullptr) {
        held = added + 1;
        run.bytes = static_cast<std::size_t>(next - bytes.data());
        ++run.lines;
        line = next;
        continue;
      }
    }
    if (group == 2 && added < kBatch) {
      std::size_t count = 0;
      const char* const next = TakeWholePairsLine(
          start, end, batch.data() + added,
          std::min(kBatch - added, kMaxPoints - std::min(kMaxPoints, points.size() + added)),
          count);
      if (next != nullptr && static_cast<std::size_t>(next - line) <= LineReader::kLongestLine) {
        held = added + count;
        run.bytes = static_cast<std::size_t>(next - bytes.data());
        ++run.lines;
        line = next;
        continue;
      }
    }
    const char* p = start;
    // A number and the separators after it; false where it is not followed by a
    // separator or the line's end, or then by more (`last`: or by the line's end). After
    // a pair's intensity (`annotated`) a quoted annotation closed on the line is passed
    // over with the separators after it.
    const auto number = [&](double& value, bool last, bool annotated) {
      if (!TakeNumberAt(p, end, value) || p == end ||
          (!separator(*p) && *p != '\n' && *p != '\r')) {
        return false;
      }
      p = SeparatorsPassed(p, end);
      if (annotated && p != end && *p == '"') {
        p = AnnotationPassed(p, end);
        if (p == nullptr) {
          return false;  // an annotation that goes on: the line by line path reads it
        }
      }
      return p != end && *p != '"' && (last || (*p != '\n' && *p != '\r'));
    };
    for (;;) {
      // One point: m/z, intensity and, in MassBank's lines, the relative intensity, read
      // into its place in the batch.
      if (added == kBatch) {
        return taken();
      }
      Point& point = batch[added];
      double relative = 0;
      // A m/z led by a sign may be negative: the line by line path refuses that.
      if (*p == '-' || !number(point.mz, false, false) ||
          !number(point.intensity, group == 2, group == 2) ||
          (group == 3 && !number(relative, true, false))) {
        return taken();
      }
      ++added;
      if (*p == '\n' || *p == '\r') {
        break;
      }
    }
    if (static_cast<std::size_t>(p - line) > LineReader::kLongestLine ||
        points.size() + added > kMaxPoints) {
      return taken();
    }
    p = Lines::AfterEnd(p, end);
    if (p == nullptr) {
      return taken();
    }
    held = added;
    run.bytes = static_cast<std::size_t>(p - bytes.data());
    ++run.lines;
    line = p;
  }
}

// A whole line of pairs (`text`, trimmed, its line end not in it) read into `points` as
// PeakLineNumbers and the points it makes would read it: numbers between separators of
// kPlainSeparators, the first led by a digit, each pair maybe followed by a quoted
// annotation. False, adding nothing, for any other line (a sign, a lone m/z, more than
// kMaxPoints, text), which the general way then reads or refuses. This way takes a
// record's first peak line, and the whole record where all its pairs are on one line.
// `batch` is room to gather the points in.
bool TakeWholePairsText(std::string_view text, PlainBatch& batch, std::vector<Point>& points) {
  const auto separator = [](char c) { return kPlainSeparators[static_cast<unsigned char>(c)]; };
  const auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
  const char* p = text.data();
  const char* const end = p + text.size();
  const std::size_t before = points.size();
  const auto refuse = [&] {
    points.resize(before);
    return false;
  };
  const auto skip = [&] { p = SeparatorsPassed(p, end); };
  skip();
  if (p == end || !digit(*p)) {
    return false;
  }
  // Most numbers are short whole ones, read eight bytes at once; TakeNumberAt reads the
  // others, and those near the end. It gets copies: where the addresses of `p` and the
  // numbers passed out of the function, every store to the points would make the
  // compiler load them again.
  const auto number = [&p, end](double& value) {
    if (TakeShortWholeNumber(p, end, value)) {
      return true;
    }
    const char* q = p;
    double read = 0;
    if (!TakeNumberAt(q, end, read)) {
      return false;
    }
    p = q;
    value = read;
    return true;
  };
  // The points the spectrum may still take.
  std::size_t room = kMaxPoints - std::min(kMaxPoints, before);
  // Pairs are gathered in `batch` and added to `points` a batch at a time.
  constexpr std::size_t kBatch = std::tuple_size_v<PlainBatch>;
  std::size_t held = 0;
  while (p != end) {
    if (!digit(*p)) {
      return refuse();
    }
    if (held + kBlockPairs > kBatch) {
      AddHeld(batch, held, points);
    }
    const std::size_t pairs =
        TakeShortPairs(p, end, batch.data() + held, std::min(room, kBlockPairs));
    if (pairs != 0) {
      held += pairs;
      room -= pairs;
    } else {
      double mz = 0;
      double intensity = 0;
      if (!number(mz) || p == end || !separator(*p)) {
        return refuse();
      }
      p = SeparatorsPassed(p + 1, end);
      if (p == end || !digit(*p) || !number(intensity) ||
          (p != end && !separator(*p) && *p != '"') || room-- == 0) {
        return refuse();
      }
      batch[held++] = Point{mz, intensity};
    }
    skip();
    if (p != end && *p == '"') {
      const char* const close = std::find(p + 1, end, '"');
      if (close == end) {
        return refuse();
      }
      p = close + 1;
      skip();
    }
  }
  AddHeld(batch, held, points);
  return true;
}

}  // namespace

std::string_view MspKey(std::string_view text, std::string_view& value, KeyRoom& room) {
  // What each byte is in a key: itself in lower case, a blank that does not count (1), or
  // a byte no key holds (0).
  static constexpr auto kKeyBytes = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) {
      const char ch = static_cast<char>(c);
      if (IsAsciiAlnum(ch) || ch == '$' || ch == '#' || ch == '_' || ch == '-' || ch == '.' ||
          ch == '/') {
        table[static_cast<std::size_t>(c)] = AsciiLower(ch);
      }
    }
    table[' '] = 1;
    table['\t'] = 1;
    return table;
  }();
  std::size_t length = 0;
  std::size_t colon = 0;
  for (; colon < text.size() && text[colon] != ':'; ++colon) {
    const char c = kKeyBytes[static_cast<unsigned char>(text[colon])];
    if (c == 0) {
      return {};
    }
    if (c != 1) {
      // A key longer than the room is none of those read; its start tells it from no key.
      if (length < room.size()) {
        room[length] = c;
      }
      ++length;
    }
  }
  if (colon == text.size() || colon == 0) {
    return {};
  }
  value = Trimmed(text.substr(colon + 1));
  return {room.data(), std::min(length, room.size())};
}

MspField MspKeyOf(std::string_view key) {
  using enum MspField;
  static constexpr std::array<std::pair<std::string_view, MspField>, 12> kSpellings = {{
      {"name", kName},
      {"compound_name", kOtherName},
      {"ch$name", kOtherName},
      {"accession", kAccession},
      {"formula", kFormula},
      {"ch$formula", kFormula},
      {"mw", kMw},
      {"numpeaks", kNumPeaks},
      {"num_peaks", kNumPeaks},
      {"pk$num_peak", kPeakCount},
      {"pk$peak", kPeaks},
      {"pk$annotation", kAnnotation},
  }};
  for (const auto& [spelling, field] : kSpellings) {
    if (key == spelling) {
      return field;
    }
  }
  return kNone;
}

bool PeakLineNumbers(std::string_view text, std::vector<double>& numbers, bool* quoteOpen) {
  numbers.clear();
  std::size_t at = 0;
  if (quoteOpen != nullptr && *quoteOpen) {
    const std::size_t close = text.find('"');
    at = close == std::string_view::npos ? text.size() : close + 1;
    *quoteOpen = close == std::string_view::npos;
  }
  while (at < text.size()) {
    const char c = text[at];
    if (IsPeakSeparator(c)) {
      ++at;
      continue;
    }
    if (c == '"') {
      const std::size_t close = text.find('"', at + 1);
      at = close == std::string_view::npos ? text.size() : close + 1;
      if (quoteOpen != nullptr) {
        *quoteOpen = close == std::string_view::npos;
      }
      continue;
    }
    double value = 0;
    const char* p = text.data() + at;
    if (!TakeNumberAt(p, text.data() + text.size(), value)) {
      return false;
    }
    at = static_cast<std::size_t>(p - text.data());
    if (at < text.size() && !IsPeakSeparator(text[at]) && text[at] != '"') {
      return false;
    }
    numbers.push_back(value);
  }
  return quoteOpen != nullptr || !numbers.empty();
}

std::size_t LastRecordStart(std::string_view bytes) {
  // An empty line is looked for in the last kNear bytes; a "Name:" line anywhere after
  // the first byte.
  constexpr std::size_t kNear = std::size_t{64} << 10;
  const auto lineEnd = [](char c) { return c == '\n' || c == '\r'; };
  // Whether a line starts at i (after the first byte).
  const auto lineStart = [&](std::size_t i) {
    return lineEnd(bytes[i - 1]) && !(bytes[i] == '\n' && bytes[i - 1] == '\r');
  };
  const std::size_t near = bytes.size() > kNear ? bytes.size() - kNear : 1;
  for (std::size_t i = bytes.size(); i-- > std::max<std::size_t>(near, 2);) {
    // The line end before i starts at `end`; the line before it is empty where another
    // line end comes right before that.
    const std::size_t end = bytes[i - 1] == '\n' && bytes[i - 2] == '\r' ? i - 2 : i - 1;
    if (lineStart(i) && end > 0 && lineEnd(bytes[end - 1])) {
      return i;
    }
  }
  for (std::size_t i = bytes.size(); i-- > 1;) {
    if ((bytes[i] | 0x20) != 'n' || !lineStart(i)) {
      continue;
    }
    std::string_view line = bytes.substr(i);
    line = line.substr(0, std::min(line.find_first_of("\r\n"), LineReader::kLongestLine));
    std::string_view value;
    KeyRoom room;
    if (MspKeyOf(MspKey(line, value, room)) == MspField::kName) {
      return i;
    }
  }
  return std::string_view::npos;
}

bool MspReader::Next(Spectrum& spectrum, Problem& problem, DataKind& kind) {
  MakeAnew(spectrum);
  bool started = false;
  bool inPeaks = false;   // peak lines have begun
  bool massBank = false;  // the peak lines are MassBank's, three numbers each
  bool annotation = false;
  bool refused = false;
  std::string formula;
  std::string mw;
  std::string accession;  // MassBank's, the title where no name is given
  std::string otherName;  // the title where no "Name:" gives one
  std::optional<double> count;
  Lines::Line line;
  const auto finish = [&]() {
    openAtEnd_ = false;
    if (refused) {
      return true;
    }
    if (spectrum.title.empty()) {
      spectrum.title = otherName.empty() ? accession : otherName;
    }
    kind = massBank ? DataKind::kUnsaid : DataKind::kPeaks;
    if (spectrum.points.empty()) {
      problem = Problem{spectrum.line, "the spectrum has no peaks"};
      return true;
    }
    SetFormulaAndMion(spectrum, formula, mw);
    if (count && *count != static_cast<double>(spectrum.points.size())) {
      problem = Problem{spectrum.line,
                        "Num Peaks says " + std::to_string(static_cast<long long>(*count)) + ", " +
                            std::to_string(spectrum.points.size()) + " peaks were read",
                        true};
    }
    return true;
  };
  // A peak line in pieces: whether its next piece is to be read, the numbers of a point
  // begun in the piece before, and whether that piece ended inside a quoted annotation.
  bool peakLineGoesOn = false;
  std::vector<double> carried;
  bool quoteOpen = false;
  // Adds the points of numbers_ (after those carried), or refuses the record at `at`.
  const auto addPoints = [&](std::size_t at, std::string_view text, bool goesOn) {
    const std::size_t group = massBank ? 3 : 2;
    if (!carried.empty()) {
      numbers_.insert(numbers_.begin(), carried.begin(), carried.end());
      carried.clear();
    }
    const std::size_t whole = numbers_.size() - numbers_.size() % group;
    if (goesOn) {
      carried.assign(numbers_.begin() + static_cast<std::ptrdiff_t>(whole), numbers_.end());
    } else if (whole != numbers_.size()) {
      problem = Problem{
          at, massBank ? "a MassBank peak line holds m/z, intensity and "
                         "relative intensity, not '" +
                             Shown(text) + "'"
                       : "'" + Shown(text) + "' is not a list of pairs: a m/z lacks its intensity"};
      refused = true;
      return;
    }
    if (spectrum.points.size() + whole / group > kMaxPoints) {
      problem = Problem{at, TooManyPointsMessage()};
      refused = true;
      return;
    }
    for (std::size_t i = 0; i < whole; i += group) {
      if (numbers_[i] < 0) {
        problem = Problem{at, NegativeMzMessage(numbers_[i])};
        refused = true;
        return;
      }
      spectrum.points.push_back(Point{numbers_[i], numbers_[i + 1]});
    }
  };
  while (lines_.Next(line)) {
    if (line.continued) {
      // A later piece of a long line: more of a peak line, nothing of any other.
      if (peakLineGoesOn && !refused && line.tooLong) {
        problem = Problem{line.number, kNoSeparatorMessage};
        refused = true;
      } else if (peakLineGoesOn && !refused) {
        if (PeakLineNumbers(line.text, numbers_, &quoteOpen)) {
          addPoints(line.number, Trimmed(line.text), line.goesOn);
        } else {
          problem = Problem{line.number, "'" + Shown(Trimmed(line.text)) +
                                             "' is neither a peak line nor a field"};
          refused = true;
        }
      }
      peakLineGoesOn = peakLineGoesOn && line.goesOn;
      continue;
    }
    peakLineGoesOn = false;
    if (line.tooLong) {
      if (!refused) {
        problem = Problem{line.number, kNoSeparatorMessage};
        refused = true;
      }
      started = true;
      if (spectrum.line == 0) {
        spectrum.line = line.number;
        spectrum.offset = line.offset;
      }
      continue;
    }
    const std::string_view text = Trimmed(line.text);
    if (text.empty()) {
      if (inPeaks || (started && count && *count == 0) || (refused && started)) {
        return finish();
      }
      continue;
    }
    if (text == "//") {
      if (started) {
        return finish();
      }
      continue;
    }
    if (text[0] == '#' && !started) {
      continue;
    }
    const bool indented = line.text[0] == ' ' || line.text[0] == '\t';
    if (annotation && indented) {
      continue;
    }
    annotation = false;
    quoteOpen = false;
    // A line that starts with a letter is no peak line: most of a record's are fields.
    const bool letterFirst = (text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z';
    // A plain line of pairs is read the quick way; any other the general way.
    const bool quick = !letterFirst && !refused && !massBank && !line.goesOn &&
                       TakeWholePairsText(text, *batch_, spectrum.points);
    if (quick ||
        (!letterFirst && PeakLineNumbers(text, numbers_, &quoteOpen) && !numbers_.empty())) {
      if (!started) {
        started = true;
        spectrum.line = line.number;
        spectrum.offset = line.offset;
      }
      inPeaks = true;
      peakLineGoesOn = line.goesOn;
      if (refused) {
        continue;
      }
      carried.clear();
      if (!quick) {
        addPoints(line.number, text, line.goesOn);
      }
      if (!refused && !line.goesOn) {
        // The plain peak lines that follow, the quick way.
        lines_.Took(
            TakePlainPeakLines(lines_.Unread(), massBank ? 3 : 2, *batch_, spectrum.points));
      }
      continue;
    }
    std::string_view value;
    KeyRoom room;
    const std::string_view key = MspKey(text, value, room);
    const MspField field = MspKeyOf(key);
    const bool digitFirst = text[0] >= '0' && text[0] <= '9';
    if (key.empty()) {
      if ((inPeaks || digitFirst) && !refused) {
        // A line that starts as a peak line does and is none is a bad peak line, the
        // first of a record too.
        problem = Problem{line.number, "'" + Shown(text) + "' is neither a peak line nor a field"};
        refused = true;
        if (!started) {
          started = true;
          spectrum.line = line.number;
          spectrum.offset = line.offset;
        }
        inPeaks = true;
      }
      continue;  // a KEY=VALUE line or other text of the header
    }
    if (field == MspField::kName && !spectrum.title.empty() && !inPeaks) {
      // A record with a name and no peaks before this one, without a blank line between.
      lines_.GiveBack(line);
      return finish();
    }
    if (inPeaks) {
      // A field after the peaks: the next record has begun.
      lines_.GiveBack(line);
      return finish();
    }
    if (!started) {
      started = true;
      spectrum.line = line.number;
      spectrum.offset = line.offset;
    }
    switch (field) {
      case MspField::kName:
        AssignUtf8OrLatin1(spectrum.title, value);
        break;
      case MspField::kOtherName:
        if (otherName.empty()) {
          AssignUtf8OrLatin1(otherName, value);
        }
        break;
      case MspField::kAccession:
        AssignUtf8OrLatin1(accession, value);
        break;
      case MspField::kFormula:
        formula.assign(value);
        break;
      case MspField::kMw:
        mw.assign(value);
        break;
      case MspField::kNumPeaks:
      case MspField::kPeakCount: {
        std::string_view digits = value;
        double number = 0;
        if (TakeNumber(digits, number) && Trimmed(digits).empty() && number >= 0 &&
            number <= 1e15 && number == std::floor(number)) {
          count = number;
          if (number == 0 && field == MspField::kNumPeaks) {
            // The pairs would start on the next line, and there are none: the record
            // ends here.
            return finish();
          }
        } else if (!refused) {
          problem = Problem{line.number, "Num Peaks needs a count, not '" + Shown(value) + "'"};
          refused = true;
        }
        break;
      }
      case MspField::kPeaks:
        massBank = true;
        break;
      case MspField::kAnnotation:
        annotation = true;
        break;
      case MspField::kNone:
        break;
    }
  }
  if (started) {
    finish();
    openAtEnd_ = !inPeaks;
    return true;
  }
  return false;
}

bool PeakListReader::Next(Spectrum& spectrum, Problem& problem, DataKind& kind) {
  if (done_) {
    return false;
  }
  done_ = true;
  kind = DataKind::kPeaks;
  spectrum = Spectrum{};
  char separator = 0;  // of the columns; ' ' for blanks
  bool header = true;  // a header line may still come
  Lines::Line line;
  while (lines_.Next(line)) {
    if (line.continued) {
      continue;  // columns after the first two, of a long line
    }
    if (line.tooLong) {
      problem = Problem{line.number, kNoSeparatorMessage};
      return true;
    }
    const std::string_view text = Trimmed(line.text);
    if (text.empty() || text[0] == '#') {
      continue;
    }
    if (spectrum.line == 0) {
      spectrum.line = line.number;
      spectrum.offset = line.offset;
    }
    if (separator == 0) {
      if (text.find('\t') != std::string_view::npos) {
        separator = '\t';
      } else if (text.find(';') != std::string_view::npos) {
        separator = ';';
      } else {
        const std::size_t blank = text.find(' ');
        const std::size_t comma = text.find(',');
        separator =
            (comma != std::string_view::npos && (blank == std::string_view::npos || comma < blank))
                ? ','
                : ' ';
      }
    }
    // The fields: split at the separator, or at runs of blanks.
    std::vector<std::string_view> fields;
    std::string_view rest = text;
    while (!rest.empty()) {
      std::size_t end = separator == ' ' ? rest.find_first_of(" \t") : rest.find(separator);
      fields.push_back(Trimmed(rest.substr(0, end)));
      if (end == std::string_view::npos) {
        break;
      }
      rest.remove_prefix(end + 1);
      if (separator == ' ') {
        rest = Trimmed(rest);
      }
    }
    double mz = 0;
    double intensity = 0;
    bool grouped = false;
    const bool commaIsDecimal = separator != ',';
    const bool numbers = fields.size() >= 2 &&
                         FieldNumber(fields[0], commaIsDecimal, mz, grouped) &&
                         FieldNumber(fields[1], commaIsDecimal, intensity, grouped);
    if (!numbers && grouped) {
      problem = Problem{line.number, "'" + Shown(text) +
                                         "' may hold a thousands separator; write numbers "
                                         "without one"};
      return true;
    }
    if (!numbers) {
      if (header && spectrum.points.empty()) {
        header = false;
        separator = 0;  // told again from the first line of numbers
        continue;
      }
      problem = Problem{line.number, "expected two columns of numbers (m/z and intensity), not '" +
                                         Shown(text) + "'"};
      return true;
    }
    header = false;
    if (spectrum.points.size() == kMaxPoints) {
      problem = Problem{line.number, TooManyPointsMessage()};
      return true;
    }
    if (mz < 0) {
      problem = Problem{line.number, NegativeMzMessage(mz)};
      return true;
    }
    spectrum.points.push_back(Point{mz, intensity});
  }
  if (spectrum.points.empty()) {
    problem = Problem{spectrum.line == 0 ? 1 : spectrum.line, "the file holds no peaks"};
  }
  return true;
}

}  // namespace quorvel::spectrum
