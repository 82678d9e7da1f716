#include "CandidateSearch.h"

#include <array>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>

#include "Errors.h"
#include "RegionalSettings.h"
#include "StrMan.h"

namespace quorvel {
namespace {

constexpr std::int16_t kFieldWidth = 10;

// Keeps the compiler from fusing, reordering or holding an intermediate in a wider
// register: the value is stored to memory, as every step of the search must be, and
// it stays on the same side of the floating-point status checks.
template <typename T>
T Stored(T value) {
  asm volatile("" : "+m"(value));
  return value;
}

void RaiseOnFloatingPointFault() {
  const int raised = std::fetestexcept(FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO);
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

std::string ShortText(double value) {
  std::array<char, 32> text{};
  const auto fmt = std::fabs(value) < 1e16 ? std::chars_format::fixed : std::chars_format::general;
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value, fmt).ptr;
  std::string result(text.data(), end);
  for (char& c : result) {
    if (c == '.') {
      c = DecimalSeparator();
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
                     " would try " + std::to_string(span.count()) +
                     " parent masses; at most " + std::to_string(kMaxParentMasses) +
                     " are allowed");
  }
  return span;
}

Candidate Evaluate(double mstar, double m1) {
  const double product = Stored(mstar * m1);
  const double root = Stored(std::sqrt(product));
  const double shifted = Stored(root + 0.5);
  const double m2 = Stored(std::trunc(shifted));
  const double error = Stored(std::fabs(Stored(Stored(shifted - m2) - 0.5)));
  return {error, m1, m2};
}

void ListCandidates(double mstar, double mion,
                    const std::function<void(const Candidate&)>& accept) {
  const SearchSpan span = SpanOf(mstar, mion);
  std::feclearexcept(FE_ALL_EXCEPT);
  double m1 = static_cast<double>(span.first - 1);
  for (std::int64_t i = 0; i < span.count(); ++i) {
    m1 = Stored(m1 + 1);
    const Candidate candidate = Evaluate(mstar, m1);
    const bool accepted = candidate.error < MatchTolerance;
    if (accepted) {
      ExtendedFieldsOf(candidate);  // computed here so that its faults end the search
    }
    RaiseOnFloatingPointFault();
    if (accepted) {
      accept(candidate);
    }
  }
}

void AppendCandidateRow(std::string& out, const Candidate& c, char separator) {
  const ExtendedFields extended = ExtendedFieldsOf(c);
  const long double fields[] = {c.error, c.m1, c.m2, extended.loss, extended.apparent};
  bool first = true;
  for (const long double value : fields) {
    if (!first) {
      out.push_back('\t');
    }
    first = false;
    out += StringManager.FormatFloatPadded(kNumberMask, kFieldWidth, value, ' ', separator);
  }
}

std::string CandidateRow(const Candidate& candidate, char separator) {
  std::string row;
  row.reserve(64);
  AppendCandidateRow(row, candidate, separator);
  return row;
}

}  // namespace quorvel
