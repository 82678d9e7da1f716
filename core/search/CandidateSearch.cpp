#include "search/CandidateSearch.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Errors.h"
#include "RegionalSettings.h"
#include "StrMan.h"

namespace quorvel {
namespace {

// Marks a computed value as needed where it stands. Every double operation already
// rounds its result to a double (SSE2; no contraction into fused multiply-adds, see
// CMakeLists.txt), so this keeps no wider value around; it keeps the compiler from
// dropping a value whose only purpose is to raise its floating-point fault, or from
// moving it past the status check that must see that fault.
inline double Stored(double value) {
  asm volatile("" : "+x"(value));
  return value;
}
inline long double Stored(long double value) {
  asm volatile("" : "+t"(value));
  return value;
}

constexpr int kFaults = FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO;

void RaiseOnFloatingPointFault() {
  const int raised = std::fetestexcept(kFaults);
  if (raised == 0) {
    return;
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  if ((raised & FE_OVERFLOW) != 0) {
    throw FloatingPointError("Floating point overflow");
  }
  throw FloatingPointError("Invalid floating point operation");
}

// The two values of a row computed in extended precision from the stored doubles.
struct ExtendedFields {
  long double loss;      // M1 - M2
  long double apparent;  // M2 * M2 / M1
};

ExtendedFields ExtendedFieldsOf(const Candidate& c) {
  const long double m1 = c.m1;
  const long double m2 = c.m2;
  return {Stored(m1 - m2), Stored(Stored(m2 * m2) / m1)};
}

// The shortest text that reads back as `value`, for messages: fixed-point from 10^-4 up
// to 10^16, exponent form beyond, with the decimal separator of messages.
//   0 -> "0";  356.58 -> "356.58";  1e-300 -> "1e-300";  1e300 -> "1e+300"
std::string ShortText(double value) {
  // Room for any double in either form: a sign, 17 digits, the separator, "e-324".
  std::array<char, 64> text{};
  const double magnitude = std::fabs(value);
  const auto fmt = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16)
                       ? std::chars_format::fixed
                       : std::chars_format::general;
  const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value, fmt);
  std::string result(text.data(), ec == std::errc() ? end : text.data());
  for (char& c : result) {
    if (c == '.') {
      c = MessageSeparator();
    }
  }
  return result;
}

std::int64_t WholePart(double mass, const char* name) {
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  const double whole = std::trunc(mass);
  if (!(whole >= kLow && whole <= kHigh)) {
    throw LimitError(std::string(name) + " " + ShortText(mass) +
                     " is out of range: its whole part must lie between -2147483648 and "
                     "2147483647");
  }
  return static_cast<std::int64_t>(whole);
}

// Where sqrt(m* * M1) lies far from every whole number, no M1 can be accepted: the
// search's doubles put its error within 6e-7 of that distance (M1 and m* below 2^31).
// For a positive m* and the masses [first, stop), calls `window(low, high)` in increasing
// order for stretches of masses that hold every M1 whose root lies within the tolerance
// and 1e-5 of a whole number k: those between (k - w)^2 / m* and (k + w)^2 / m*, two more
// either side for the rounding of those bounds. Returns false, calling nothing, where the
// roots step too little from mass to mass for the stretches to leave masses out (fewer
// than 16 masses a whole number), or m* is below 1.
template <typename Window>
bool ForEachWindow(double mstar, double tolerance, std::int64_t first, std::int64_t stop,
                   const Window& window) {
  constexpr double kMargin = 1e-5;
  constexpr double kMassesPerRoot = 16;
  const auto low = static_cast<double>(first);
  const auto high = static_cast<double>(stop - 1);
  // Masses per whole number of the root near M1: 2 sqrt(M1 / m*).
  if (!(mstar >= 1) || low < 1 || 2 * std::sqrt(low / mstar) < kMassesPerRoot) {
    return false;
  }
  const double w = tolerance + kMargin;
  // The roots lie below 2^31: whole numbers of them count exactly.
  const auto firstRoot =
      static_cast<std::int64_t>(std::max(0.0, std::floor(std::sqrt(mstar * low) - w)));
  const auto lastRoot = static_cast<std::int64_t>(std::ceil(std::sqrt(mstar * high) + w));
  std::int64_t next = first;
  for (std::int64_t root = firstRoot; root <= lastRoot; ++root) {
    const auto k = static_cast<double>(root);
    const double below = std::max(0.0, k - w);
    const double above = k + w;
    const double from = std::max(low, std::floor(below * below / mstar) - 2);
    const double to = std::min(high, std::ceil(above * above / mstar) + 2);
    const std::int64_t begin = std::max(next, static_cast<std::int64_t>(from));
    const std::int64_t end = static_cast<std::int64_t>(to) + 1;
    if (begin < end) {
      window(begin, end);
      next = end;
    }
  }
  return true;
}

// Tries the parent masses first, first + 1, ... below stop, all of them whole numbers
// from 1 to 2^31 and m* not negative, and writes the accepted ones to `found` from
// `count` on, which it advances; `found` has room for one past every mass tried. Where
// the processor has them, two masses go through each step at once: the same operations
// on the same doubles as Evaluate, and the same faults, none but a root's. Their whole
// part is cut as (y + 2^52) - 2^52, one less where that rounded up, exact for
// 0 <= y < 2^52: here y lies from 0.5 to 2^31 + 0.5, or is not a number.
void TryWholeParentMasses(double mstar, double tolerance, std::int64_t first, std::int64_t stop,
                          Candidate* found, std::size_t& count) {
  auto m1 = static_cast<double>(first);
#if defined(__SSE2__)
  // The two-lane form needs the processor's own operations (the compiler's vector types
  // have no square root); the loop below serves every other processor.
  const __m128d factor = _mm_set1_pd(mstar);
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d cut = _mm_set1_pd(4503599627370496.0);  // 2^52
  const __m128d one = _mm_set1_pd(1);
  const __m128d two = _mm_set1_pd(2);
  const __m128d limit = _mm_set1_pd(tolerance);
  const __m128d sign = _mm_set1_pd(-0.0);
  __m128d masses = _mm_set_pd(m1 + 1, m1);
  for (; first + 1 < stop; first += 2) {
    const __m128d shifted = _mm_add_pd(_mm_sqrt_pd(_mm_mul_pd(factor, masses)), half);
    __m128d whole = _mm_sub_pd(_mm_add_pd(shifted, cut), cut);
    whole = _mm_sub_pd(whole, _mm_and_pd(_mm_cmpgt_pd(whole, shifted), one));
    const __m128d error = _mm_andnot_pd(sign, _mm_sub_pd(_mm_sub_pd(shifted, whole), half));
    const int accepted = _mm_movemask_pd(_mm_cmplt_pd(error, limit));
    Candidate* slot = found + count;
    _mm_store_sd(&slot->error, error);
    _mm_store_sd(&slot->m1, masses);
    _mm_store_sd(&slot->m2, whole);
    count += static_cast<std::size_t>(accepted & 1);
    slot = found + count;
    _mm_storeh_pd(&slot->error, error);
    _mm_storeh_pd(&slot->m1, masses);
    _mm_storeh_pd(&slot->m2, whole);
    count += static_cast<std::size_t>(accepted >> 1);
    masses = _mm_add_pd(masses, two);
  }
  m1 = static_cast<double>(first);
#endif
  for (; first < stop; ++first, m1 += 1) {
    found[count] = Evaluate(mstar, m1);
    count += found[count].error < tolerance ? 1 : 0;
  }
}

}  // namespace

SearchSpan SpanOf(double mstar, double mion) {
  const std::int64_t b = WholePart(mstar, "Metastable mass");
  const std::int64_t a = WholePart(mion, "Molecular ion mass");
  if (a + 1 < b) {
    return {};
  }
  const SearchSpan span{b + 1, a + 2};
  if (span.count() > kMaxParentMasses) {
    throw LimitError("The search from m* " + ShortText(mstar) + " to M+ " + ShortText(mion) +
                     " would try " + std::to_string(span.count()) + " parent masses; at most " +
                     std::to_string(kMaxParentMasses) + " are allowed");
  }
  return span;
}

Candidate Evaluate(double mstar, double m1) {
  const double product = Stored(mstar * m1);
  const double root = Stored(std::sqrt(product));
  const double shifted = Stored(root + 0.5);
  // std::trunc(shifted), without the processor's rounding instruction, which the
  // baseline instruction set lacks: shifted lies from 0.5 to 2^31 + 0.5 (masses below
  // 2^31) or is not a number, and there (y + 2^52) - 2^52 is y rounded to a whole number,
  // one too many where that rounded up; not a number stays one.
  constexpr double kCut = 4503599627370496.0;  // 2^52
  const double rounded = Stored(Stored(shifted + kCut) - kCut);
  const double m2 = Stored(rounded > shifted ? rounded - 1 : rounded);
  const double error = Stored(std::fabs(Stored(Stored(shifted - m2) - 0.5)));
  return {error, m1, m2};
}

void ListCandidateBlocks(double mstar, double mion,
                         const std::function<void(std::span<const Candidate>)>& accept,
                         double tolerance) {
  const SearchSpan span = SpanOf(mstar, mion);
  // Steps M1 by one from floor(m*) + 1. Every M1 is a whole number far below 2^53, so
  // first + i is exactly the double that repeated additions of 1 would give.
  const auto parentMass = [&span](std::int64_t i) { return static_cast<double>(span.first + i); };
  // Returns whether M1 is accepted. The faults of its extended-precision fields belong
  // to this M1 too. Those fields are M1 - M2 and M2 * M2 / M1 of whole numbers below
  // 2^32, where only M1 = 0 can fault: M2 is then 0 as well, and 0/0 is invalid. So they
  // are computed here for M1 = 0 alone.
  const auto tryParent = [mstar, tolerance](double m1, Candidate& candidate) {
    candidate = Evaluate(mstar, m1);
    if (candidate.error < tolerance) {
      if (m1 == 0) {
        ExtendedFieldsOf(candidate);
      }
      return true;
    }
    return false;
  };

  // The status flags are read once per block of parent masses. A block that raised one
  // is gone through again mass by mass, so that exactly the rows before the fault are
  // handed on.
  constexpr std::int64_t kBlock = 1024;
  // Each thread keeps its block of rows from search to search: a batch runs thousands.
  thread_local std::vector<Candidate> found;
  found.resize(static_cast<std::size_t>(kBlock));
  for (std::int64_t start = 0; start < span.count(); start += kBlock) {
    const std::int64_t end = std::min(start + kBlock, span.count());
    std::feclearexcept(FE_ALL_EXCEPT);
    std::size_t count = 0;
    const auto tryFrom = [&](std::int64_t begin, std::int64_t stop) {
      if (mstar >= 0 && parentMass(begin) >= 1) {
        TryWholeParentMasses(mstar, tolerance, span.first + begin, span.first + stop, found.data(),
                             count);
        return;
      }
      for (std::int64_t i = begin; i < stop; ++i) {
        count += tryParent(parentMass(i), found[count]) ? 1 : 0;
      }
    };
    if (!ForEachWindow(mstar, tolerance, span.first + start, span.first + end,
                       [&](std::int64_t low, std::int64_t high) {
                         tryFrom(low - span.first, high - span.first);
                       })) {
      tryFrom(start, end);
    }
    if (std::fetestexcept(kFaults) == 0) {
      if (count != 0) {
        accept(std::span<const Candidate>(found.data(), count));
      }
      continue;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    for (std::int64_t i = start; i < end; ++i) {
      Candidate candidate;
      const bool accepted = tryParent(parentMass(i), candidate);
      RaiseOnFloatingPointFault();
      if (accepted) {
        accept(std::span<const Candidate>(&candidate, 1));
      }
    }
  }
}

void ListCandidates(double mstar, double mion, const std::function<void(const Candidate&)>& accept,
                    double tolerance) {
  ListCandidateBlocks(
      mstar, mion,
      [&accept](std::span<const Candidate> block) {
        std::for_each(block.begin(), block.end(), accept);
      },
      tolerance);
}

std::size_t PutCandidateRow(char* out, const Candidate& c, char separator) {
  static_assert(kCandidateRowCapacity >= 5 * (TStringManager::kNumberFieldCapacity + 1));
  const ExtendedFields extended = ExtendedFieldsOf(c);
  char* end = out;
  const auto put = [&end, separator](auto value) {
    end += StringManager.PutNumberField(end, value, separator);
    *end++ = '\t';
  };
  put(c.error);
  put(c.m1);
  put(c.m2);
  put(extended.loss);
  put(extended.apparent);
  return static_cast<std::size_t>(end - out) - 1;  // no TAB after the last field
}

std::string CandidateRowFromDigits(const Candidate& c, char separator) {
  const ExtendedFields extended = ExtendedFieldsOf(c);
  std::string row;
  for (const long double value :
       {static_cast<long double>(c.error), static_cast<long double>(c.m1),
        static_cast<long double>(c.m2), extended.loss, extended.apparent}) {
    char text[kFixed3Capacity];
    const std::size_t length = FormatFixed3FromDigits(value, separator, text);
    if (!row.empty()) {
      row += '\t';
    }
    row.append(
        length < TStringManager::kNumberFieldWidth ? TStringManager::kNumberFieldWidth - length : 0,
        ' ');
    row.append(text, length);
  }
  return row;
}

long double ApparentMassOf(const Candidate& candidate) {
  return ExtendedFieldsOf(candidate).apparent;
}

std::string CandidateRow(const Candidate& candidate, char separator) {
  char row[kCandidateRowCapacity];
  return std::string(row, PutCandidateRow(row, candidate, separator));
}

}  // namespace quorvel
