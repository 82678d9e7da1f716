#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chemistry/Formula.h"
#include "spectrum/BroadPeakPairs.h"
#include "spectrum/Spectrum.h"

namespace quorvel::spectrum {

// A spectrum's fragmentation scheme read from its metastable peaks. Each broad peak of a
// profile (or each m* given for a spectrum of sticks) is a group: the steps M1 -> M2
// that could make it (PairsExplaining), each scored, the best chosen where it is clearly
// above the next. A chosen step is confirmed: a metastable peak proves it; the others
// are candidates, never drawn as confirmed.
//
// The score of a step is a sum of named parts, each a natural logarithm of how much more
// (or less) likely the part makes the step, their weights in kSchemeWeights:
//  - position: where m* lies in the broad peak, a normal density with sigma the peak's
//    FWHM / 2.355 and 0.04 u of mass defect the whole masses leave out, added in
//    quadrature: -0.5 (d / sigma)^2;
//  - heights: ln of the geometric mean of both peaks' intensities as a share of the base
//    peak, so that weak peaks lend a step little weight;
//  - loss: how common the loss is in EI spectra, by tiers of one published scorer of EI
//    losses (kLossTiers): the likelihood 100 for the commonest eight (C2H2, C2H4, CH3,
//    CO, H2O, HCN, NH3, NO), 50 for CHO, NH2 and OH, 10 for a lone H, 5 for CH2O, H2, N2,
//    O and any other loss the loss table lists, 0.1 for one it lacks (a bare C2 among
//    them); the part is the likelihood's ln;
//  - partners: the 13C partner M1 + 1 -> M2 + 1, where the profile has a broad peak at
//    its m* of about the expected height (within a factor 3 of the 13C share of M2 / 13
//    carbons): ln 2; where that m* falls inside another peak it is hidden, which is said
//    and counts nothing; where it should show above 0.1 % of the base peak and nothing is
//    there, -ln 2;
//  - exact: where both peaks carry measured (accurate) m/z, the position part again with
//    m* from those and no mass-defect allowance; 0 otherwise;
//  - precursor: ln 2 where M1 is M+ or the product M2 of a step of another group.
// A group's best step is chosen where its score is above the next one's by at least
// kSchemeWeights.margin (ln 3: three times as likely); else the group stays open, saying
// by how much the two lead ones differ. A broad peak at the m* of a 13C partner of
// another group's chosen step, weaker than that group's peak, is shown as that partner.
//   methyl benzoate, M+ 136, broad peaks at 81.07, 56.47 and 33.78 (and the 13C partner
//   of 105 -> 77 at 57.40): 136 -> 105 (OCH3), 105 -> 77 (CO) and 77 -> 51 (C2H2) are
//   chosen; in the group at 33.78, 74 -> 50 (C2: loss ln 0.1 against ln 100) scores
//   about 6.9 below 77 -> 51; the peak at 57.40 is the partner of 105 -> 77.
struct SchemeWeights {
  double position = 1;
  double heights = 1;
  double loss = 1;
  double partners = 1;
  double exact = 1;
  double precursor = 1;
  double margin = 1.0986122886681098;  // ln 3
};
inline constexpr SchemeWeights kSchemeWeights{};

// One part of a step's score: its name ("position", ...), its value (weighted), and what
// it says ("13C partner 106 -> 78 at 57.396 found, 0.061 of the peak").
struct ScorePart {
  std::string name;
  double value = 0;
  std::string note;
};

// A step of the scheme: the pair, its group, the m* observed (the broad peak's apex or
// the m* given) and the peak's width (0 for a given m*), the loss and its hint, the score
// and its parts, whether it is its group's chosen step, and its 13C partners' m*.
struct SchemeStep {
  PeakPair pair;
  std::size_t group = 0;
  double observed = 0;
  double width = 0;
  std::int64_t loss = 0;
  std::string lossHint;
  std::string lossFormula;  // the loss the score took it for, where the table has one
  double score = 0;
  std::vector<ScorePart> parts;
  bool chosen = false;
  std::vector<double> partners;
};

// A group: its broad peak (or given m*), its height in per cent of the base peak (0 for
// a given m*), whether its best step was chosen, why not where it was not, and the group
// whose chosen step it is the 13C partner of, where it is one.
struct SchemeGroup {
  double observed = 0;
  double width = 0;
  double height = 0;
  bool open = true;
  std::string why;
  std::optional<std::size_t> partnerOf;
};

// An ion of the scheme: its mass, charge, m/z, intensity in per cent, and its formula
// where the spectrum gives one (the molecular ion's).
struct SchemeIon {
  std::int64_t mass = 0;
  int charge = 1;
  double mz = 0;
  double percent = 0;
  std::optional<std::string> formula;
};

struct Scheme {
  std::vector<SchemeIon> ions;  // every ion of a step, by m/z descending
  std::vector<SchemeGroup> groups;
  std::vector<SchemeStep> steps;  // by group, best first
};

// The scheme of `spectrum`: of its broad peaks where it is a profile, else of the m*
// values `given` (each within 0.07 as the search's tolerance); every charge case with
// `allCharges`; T0.5 at `volts` where given; `molecule` the formula (for M+ and the
// losses the molecule can lose) where the file gives none.
Scheme SchemeOf(const Spectrum& spectrum, const std::vector<double>& given, bool allCharges,
                std::optional<double> volts);

}  // namespace quorvel::spectrum
