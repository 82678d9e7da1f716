#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace quorvel {

// A parent mass M1 is listed when sqrt(m* * M1) lies closer than this to an integer.
inline constexpr double MatchTolerance = 0.07;
// The widest tolerance a search accepts (quorvel-calc --tolerance): every error is at
// most 0.5, so its field keeps the shape "0.ddd".
inline constexpr double kMaxTolerance = 0.5;

// The search refuses spans of more parent masses than this (floor(M+) - floor(m*) + 2).
inline constexpr std::int64_t kMaxParentMasses = 10'000'000;

// One accepted parent mass: the integer pair M1 -> M2 and the distance `error` of
// sqrt(m* * M1) from M2. All three are the doubles the search stored.
struct Candidate {
  double error = 0;
  double m1 = 0;
  double m2 = 0;
};

// The loop bounds of a search: M1 runs from first to last inclusive.
struct SearchSpan {
  std::int64_t first = 0;
  std::int64_t last = -1;
  std::int64_t count() const { return last - first + 1; }
};

// Checks the two masses and returns the parent masses to try: floor(m*) + 1 up to and
// including floor(M+) + 2, or an empty span when floor(M+) + 1 < floor(m*). Throws
// LimitError, naming the value and the limit, when a whole part does not fit a 32-bit
// signed integer or the span holds more than kMaxParentMasses masses.
//   (356.58, 386)   -> 357 .. 388
//   (356.58, 355.9) -> 357 .. 357
//   (356.58, 354)   -> empty
SearchSpan SpanOf(double mstar, double mion);

// The search's step for one parent mass, in doubles stored after each operation:
// r = sqrt(m* * M1), y = r + 0.5, M2 = trunc(y), error = |(y - M2) - 0.5|.
Candidate Evaluate(double mstar, double m1);

// Calls `accept` for every parent mass of SpanOf(mstar, mion) whose error is below
// `tolerance` (0 < tolerance <= kMaxTolerance), in increasing order of M1. Floating-point faults
// are raised, not trapped: a root of a negative number or 0/0 throws FloatingPointError "Invalid
// floating point operation", an overflow "Floating point overflow". The rows accepted
// before the fault have been handed on; the one being made when it happened has not.
void ListCandidates(double mstar, double mion, const std::function<void(const Candidate&)>& accept,
                    double tolerance = MatchTolerance);

// The same search handing on the accepted rows a block at a time, in the same order and
// with the same behaviour on a fault: one call for up to a thousand parent masses, not
// one per row.
void ListCandidateBlocks(double mstar, double mion,
                         const std::function<void(std::span<const Candidate>)>& accept,
                         double tolerance = MatchTolerance);

// One result row: error, M1, M2, M1 - M2 and M2 * M2 / M1, each right-aligned in ten
// characters by the mask "##0.000", joined by TABs. The last two are computed in
// extended precision from the stored doubles.
//   {0.0021, 386, 371} -> "     0.002\t   386.000\t   371.000\t    15.000\t   356.583"
std::string CandidateRow(const Candidate& candidate, char decimalSeparator);

// The same row written to `out`, which must hold kCandidateRowCapacity bytes; returns
// its length.
inline constexpr std::size_t kCandidateRowCapacity = std::size_t{5} * 49;
std::size_t PutCandidateRow(char* out, const Candidate& candidate, char decimalSeparator);

// The same row with every field made from the C++ library's 18-digit decimal form
// (FormatFixed3FromDigits) and padded: the reference the rows are tested against.
std::string CandidateRowFromDigits(const Candidate& candidate, char decimalSeparator);

// The row's M2 * M2 / M1 in extended precision from the stored doubles, as its last
// field shows it.
long double ApparentMassOf(const Candidate& candidate);

}  // namespace quorvel
