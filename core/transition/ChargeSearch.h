#pragma once

#include <array>
#include <functional>

#include "search/CandidateSearch.h"
#include "transition/Transition.h"

namespace quorvel {

// A kind of transition that changes or keeps the charges: z1 -> z2, and whether the
// precursor breaks apart (m2 < m1) or only changes its charge (m2 = m1).
struct ChargeCase {
  Charges charges;
  bool dissociates = true;
};

// The cases searched beside the singly charged one (1 -> 1), in this order:
//  - 2 -> 1 dissociating: a charge separation M++ -> m2+ + m3+, or a dissociative
//    electron capture; m* = 2 m2^2 / m1;
//  - 2 -> 2: a dication losing a neutral; m* = m2^2 / (2 m1);
//  - 1 -> 2 without dissociation: charge stripping, at m* = M/4;
//  - 2 -> 1 without dissociation: electron capture, at m* = 2M.
inline constexpr std::array<ChargeCase, 4> kChargeChangingCases = {{
    {{2, 1}, true},
    {{2, 2}, true},
    {{1, 2}, false},
    {{2, 1}, false},
}};

// One accepted pair of a charge case: M1 -> M2 (equal where nothing dissociates), the
// distance `error` of the M2 that m* asks for, z2 sqrt(m* M1 / z1), from the whole M2,
// and the case.
struct ChargeCandidate {
  double error = 0;
  double m1 = 0;
  double m2 = 0;
  ChargeCase kind;
};

// The search's step for one M1 of a case: the M2 that m* asks for, z2 sqrt(m* M1 / z1),
// rounded to the nearest whole mass where the precursor breaks apart (M1 itself where it
// does not), and its distance from that mass.
ChargeCandidate EvaluateCharge(double mstar, double m1, ChargeCase kind);

// The masses M1 a case can give m* for, up to floor(M+) + 2 as the singly charged
// search. A product lighter than its precursor (M2 < M1) puts m* below M1 z1 / z2^2, so
// a dissociating case starts above m* z2^2 / z1:
//  - 2 -> 1 above m*/2: the heavy fragment of a charge separation shows above the
//    dication's m/z, even above M+; 101.77 with M+ 78 gives 51 .. 80;
//  - 2 -> 2 above 2 m*: 45.005 with M+ 92 gives 91 .. 94;
//  - charge stripping: the whole masses next to 4 m* (23.0 -> 92);
//  - electron capture: those next to m*/2 (184.0 -> 92);
// each clipped to 1 .. floor(M+) + 2, and empty where nothing is left. The masses must
// have passed SpanOf's checks.
SearchSpan ChargeSpanOf(double mstar, double mion, ChargeCase kind);

// Calls `accept` for every pair of every case of kChargeChangingCases whose error is
// below `tolerance`, case by case in that order and within a case in increasing order of
// M1. A dissociating pair needs 1 <= M2 < M1.
//   101.77, 78 -> among others 78 -> 63 (2 -> 1, error 0.0002): benzene's C6H6++ -> C5H3+
//   23.0, 92   -> 92 -> 92 (1 -> 2, error 0): toluene's charge stripping
void ListChargeCandidates(double mstar, double mion,
                          const std::function<void(const ChargeCandidate&)>& accept,
                          double tolerance = MatchTolerance);

// The pairs of one case, as ListChargeCandidates lists them, for masses that passed
// SpanOf's checks. A dissociating case tries only the M1 near those that put each whole
// M2 exactly at m*, which are the only ones that can be accepted: its time follows its
// rows, not its span.
void ListCaseCandidates(double mstar, double mion, ChargeCase kind,
                        const std::function<void(const ChargeCandidate&)>& accept,
                        double tolerance);

}  // namespace quorvel
