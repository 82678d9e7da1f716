/*
 * Explains the metastable peaks of a spectrum as decays of one ion into another and picks the
 * likeliest decay for each. Every observed m* becomes a group, and PairsExplaining supplies the
 * candidate steps of that group. Each step is scored as a sum of weighted logarithmic parts, such
 * as position, heights and loss, each with a note that gives its reason. Steps are then sorted, a
 * clear winner per group is chosen, and groups that are only a 13C partner of another are
 * withdrawn. The order matters: scoring needs all steps collected first, and choosing needs them
 * sorted.
 */
#include "spectrum/Scheme.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "chemistry/LossFormulas.h"
#include "chemistry/NeutralLosses.h"
#include "io/Text.h"
#include "search/CandidateSearch.h"
#include "spectrum/Peaks.h"
#include "transition/Transition.h"

namespace quorvel::spectrum {
namespace {

// The 13C share of one carbon atom against 12C, and the mass defect the whole masses
// leave out of m* at these masses (u).
constexpr double kCarbonShare = 0.0107 / (1 - 0.0107);
constexpr double kMassDefect = 0.04;
// The sigma of a given m* (a spectrum of sticks): how well a printed m* is read.
constexpr double kGivenSigma = 0.05;
// A broad peak's sigma from its FWHM.
constexpr double kFwhmPerSigma = 2.3548;

// The tiers of how common a neutral loss is in EI spectra, by its formula.
struct Tier {
  std::string_view formula;
  double likelihood;
};
// The figures matter only relative to each other, since their logarithm is scored: ln 100 is 4.6,
// ln 5 is 1.6, and ln 0.1 for an unlisted loss is -2.3, each before the weight.
constexpr Tier kLossTiers[] = {
    {"CH3", 100}, {"H2O", 100}, {"CO", 100}, {"C2H2", 100}, {"C2H4", 100}, {"HCN", 100},
    {"NO", 100},  {"NH3", 100}, {"CHO", 50}, {"OH", 50},    {"NH2", 50},   {"H", 10},
    {"N2", 5},    {"O", 5},     {"H2", 5},   {"CH2O", 5},
};
constexpr double kListedLikelihood = 5;  // a loss the table lists, of no tier
constexpr double kUnlistedLikelihood = 0.1;

// The loss part: the best tier among the identities of `loss` the molecule can lose,
// whose formula is put in `formula`.
ScorePart LossPart(std::int64_t loss, const std::optional<Composition>& molecule,
                   std::string& formula) {
  double best = 0;
  std::string_view named;
  for (const LossIdentity& identity : IdentitiesOf(loss)) {
    const auto atoms = CompositionOf(identity.formula);
    // Without a known molecule every identity that parses is allowed. With one, a loss of CO is
    // ruled out for a molecule that has no oxygen.
    if (!atoms || (molecule && !Holds(*molecule, *atoms))) {
      continue;
    }
    double likelihood = kListedLikelihood;
    for (const Tier& tier : kLossTiers) {
      if (CompositionOf(tier.formula) == atoms) {
        likelihood = tier.likelihood;
      }
    }
    // Strictly greater, so among identities of equal likelihood the first one listed gives the
    // name.
    if (likelihood > best) {
      best = likelihood;
      named = identity.formula;
    }
  }
  // Also reached when the molecule can lose none of the listed identities. `formula` is then left
  // as it was.
  if (best == 0) {
    return {"loss", kSchemeWeights.loss * std::log(kUnlistedLikelihood),
            "a loss of " + std::to_string(loss) + " the loss table does not list"};
  }
  formula = std::string(named);
  return {"loss", kSchemeWeights.loss * std::log(best),
          std::string(named) + ", " + NumberText(best) + " in the tiers of EI losses"};
}

std::string PairText(double m1, double m2) {
  return NumberText(m1) + " -> " + NumberText(m2);
}

}  // namespace

// step.group is an index into both scheme.groups and the local `peaks`, so neither may be
// reordered or thinned out while steps refer to them. `given` is read only for a spectrum of
// sticks; continuous data brings its own candidates.
Scheme SchemeOf(const Spectrum& spectrum, const std::vector<double>& given, bool allCharges,
                std::optional<double> volts) {
  Scheme scheme;
  const WholeMasses masses(spectrum);
  // The tiny floor keeps the division for the heights defined when there are no points or all are
  // 0.
  const double base = std::max(BasePeak(spectrum.points), 1e-300);
  const std::optional<Composition> molecule =
      spectrum.formula ? CompositionOf(*spectrum.formula) : std::nullopt;
  std::vector<Peak> peaks;
  if (spectrum.continuous) {
    peaks = MetastableCandidates(spectrum);
  } else {
    for (const double mstar : given) {
      // A given m* has no profile behind it, so it goes in with a nominal span of twice
      // MatchTolerance, while its group reports width and height 0.
      peaks.push_back(Peak{mstar, 0, 2 * MatchTolerance});
    }
  }
  // The groups and their steps, unscored.
  for (std::size_t g = 0; g < peaks.size(); ++g) {
    const Peak& peak = peaks[g];
    SchemeGroup group;
    group.observed = peak.apex;
    group.width = spectrum.continuous ? peak.width : 0;
    group.height = spectrum.continuous ? 100 * peak.height / base : 0;
    scheme.groups.push_back(group);
    for (const PeakPair& pair : PairsExplaining(spectrum, peak, allCharges, volts)) {
      SchemeStep step;
      step.pair = pair;
      step.group = g;
      step.observed = peak.apex;
      step.width = group.width;
      step.loss = static_cast<std::int64_t>(pair.m1 - pair.m2);
      // Only when the charge stays the same is the mass difference a neutral loss that a formula
      // can name.
      if (pair.kind.dissociates && pair.kind.charges.z1 == pair.kind.charges.z2) {
        step.lossHint = HeldLossField(step.loss, molecule ? &*molecule : nullptr);
      }
      scheme.steps.push_back(std::move(step));
    }
  }
  // What the steps make: a precursor that another group's step makes is reached.
  std::set<std::pair<std::int64_t, std::size_t>> made;
  // Filled from all groups before any scoring, so a precursor is recognised even when the step
  // making it belongs to a later group. The group is kept to tell a step's own group from the
  // others.
  for (const SchemeStep& step : scheme.steps) {
    made.insert({static_cast<std::int64_t>(step.pair.m2), step.group});
  }
  // The parts of each step's score.
  for (SchemeStep& step : scheme.steps) {
    const PeakPair& pair = step.pair;
    const SchemeGroup& group = scheme.groups[step.group];
    const Peak& peak = peaks[step.group];
    const bool singly = pair.kind.charges.z1 == 1 && pair.kind.charges.z2 == 1;
    const double own = spectrum.continuous ? group.width / kFwhmPerSigma : kGivenSigma;
    // The two errors add in quadrature. For a given m* sigma is hypot(0.05, 0.04) = 0.064, so a
    // pair that lies 0.1 off scores -0.5 * 1.56 * 1.56 = -1.22 before the weight.
    const double sigma = std::hypot(own, kMassDefect);
    const double d = (pair.mstar - group.observed) / sigma;
    step.parts.push_back({"position", kSchemeWeights.position * -0.5 * d * d,
                          "m* " + NumberText(std::round(pair.mstar * 1000) / 1000) + " against " +
                              NumberText(std::round(group.observed * 1000) / 1000)});
    // The logarithm of the geometric mean of both heights as a fraction of the base peak: 40 % and
    // 10 % give sqrt(400) = 20 %, and ln 0.2 = -1.61.
    step.parts.push_back(
        {"heights",
         kSchemeWeights.heights * std::log(std::sqrt(pair.m1Percent * pair.m2Percent) / 100),
         NumberText(std::round(pair.m1Percent * 10) / 10) + " % and " +
             NumberText(std::round(pair.m2Percent * 10) / 10) + " %"});
    if (pair.kind.dissociates && pair.kind.charges.z1 == pair.kind.charges.z2) {
      step.parts.push_back(LossPart(step.loss, molecule, step.lossFormula));
    } else {
      step.parts.push_back({"loss", 0,
                            pair.kind.dissociates ? "a charge separation: what goes is an ion"
                                                  : "no fragment: the charge changes"});
    }
    // The 13C partner M1 + 1 -> M2 + 1 and the one losing the 13C, M1 + 1 -> M2.
    ScorePart partners{"partners", 0, "none for a charge-changing step"};
    // For other charges step.partners stays empty, which the partner pass further down relies on
    // to skip the step.
    if (singly) {
      const double kept = ApparentMass(pair.m1 + 1, pair.m2 + 1, {1, 1});
      const double lost = ApparentMass(pair.m1 + 1, pair.m2, {1, 1});
      step.partners = {kept, lost};
      // Takes one carbon for each 13 u of the fragment. An M2 of 65 gives 5 carbons and 5 * 0.0108
      // = 0.054 of the peak's height.
      const double expected = kCarbonShare * std::round(pair.m2 / 13);
      const std::string text = "13C partner " + PairText(pair.m1 + 1, pair.m2 + 1) + " at " +
                               NumberText(std::round(kept * 1000) / 1000);
      if (!spectrum.continuous) {
        partners.note = text + ": no profile to look in";
      } else {
        const Peak* found = nullptr;
        for (const Peak& other : peaks) {
          // The peak itself is left out, since a broad one may reach as far as its own partner's
          // m*.
          if (&other != &peak && std::fabs(other.apex - kept) <= other.width / 2) {
            found = &other;
          }
        }
        const double ratio = found != nullptr ? found->height / peak.height : 0;
        // A factor of 3 either way is accepted: for 0.054 expected, from 0.018 to 0.16.
        if (found != nullptr && ratio >= expected / 3 && ratio <= expected * 3) {
          partners = {"partners", kSchemeWeights.partners * std::log(2.0),
                      text + " found, " + NumberText(std::round(ratio * 1000) / 1000) +
                          " of the peak (" + NumberText(std::round(expected * 1000) / 1000) +
                          " expected)"};
        } else if (const Peak* over = PeakOver(spectrum, kept);
                   found == nullptr && over != nullptr) {
          partners.note =
              text + " hidden under m/z " + NumberText(std::round(over->apex * 1000) / 1000);
        } else if (expected * group.height >= 0.1) {
          partners = {"partners", kSchemeWeights.partners * -std::log(2.0),
                      text + " missing where " + NumberText(std::round(expected * 1000) / 1000) +
                          " of the peak would show"};
        } else {
          partners.note = text + " too weak to show";
        }
      }
    }
    step.parts.push_back(partners);
    ScorePart exact{"exact", 0, "no accurate masses"};
    const auto mz1 = masses.MeasuredMz(static_cast<std::int64_t>(pair.m1));
    const auto mz2 = masses.MeasuredMz(static_cast<std::int64_t>(pair.m2));
    // An m/z that is exactly whole is taken as not measured accurately.
    const auto measured = [](std::optional<double> mz) { return mz && *mz != std::nearbyint(*mz); };
    if (singly && measured(mz1) && measured(mz2)) {
      const double mstar = ApparentMass(*mz1, *mz2, {1, 1});
      // Uses `own` without kMassDefect, because measured m/z already carry the mass defect.
      const double e = (mstar - group.observed) / own;
      exact = {"exact", kSchemeWeights.exact * -0.5 * e * e,
               "m* " + NumberText(std::round(mstar * 1000) / 1000) + " from the measured m/z"};
    }
    step.parts.push_back(exact);
    ScorePart precursor{"precursor", 0, "not reached by another step"};
    const auto m1 = static_cast<std::int64_t>(pair.m1);
    // The molecular ion needs no step to make it, so it earns the same bonus as a precursor made
    // elsewhere, and the two do not add up.
    if (spectrum.mion && m1 == *spectrum.mion && pair.kind.charges.z1 == 1) {
      precursor = {"precursor", kSchemeWeights.precursor * std::log(2.0), "M+"};
    } else {
      for (const auto& [mass, group2] : made) {
        // Any step of another group will do, whether or not it is chosen later.
        if (mass == m1 && group2 != step.group) {
          precursor = {"precursor", kSchemeWeights.precursor * std::log(2.0),
                       "made by a step of the group at " +
                           NumberText(std::round(scheme.groups[group2].observed * 100) / 100)};
          break;
        }
      }
    }
    step.parts.push_back(precursor);
    for (const ScorePart& part : step.parts) {
      step.score += part.value;
    }
  }
  // Each group's steps best first, and its best chosen where clearly above the next.
  std::stable_sort(scheme.steps.begin(), scheme.steps.end(),
                   [](const SchemeStep& a, const SchemeStep& b) {
                     return a.group != b.group ? a.group < b.group : a.score > b.score;
                   });
  for (std::size_t g = 0; g < scheme.groups.size(); ++g) {
    SchemeGroup& group = scheme.groups[g];
    // These point into scheme.steps, which must not grow or be sorted again while they are in use.
    // They come best first, so the first two decide.
    std::vector<SchemeStep*> own;
    for (SchemeStep& step : scheme.steps) {
      if (step.group == g) {
        own.push_back(&step);
      }
    }
    if (own.empty()) {
      group.why = "no pair of the spectrum's peaks explains it";
    } else if (own.size() == 1 || own[0]->score - own[1]->score >= kSchemeWeights.margin) {
      own[0]->chosen = true;
      group.open = false;
    } else {
      group.why = PairText(own[0]->pair.m1, own[0]->pair.m2) + " and " +
                  PairText(own[1]->pair.m1, own[1]->pair.m2) + " score within " +
                  NumberText(std::round((own[0]->score - own[1]->score) * 100) / 100) +
                  " of each other";
    }
  }
  // A weaker broad peak at a 13C partner's m* of another group's chosen step is that
  // partner, not a step of its own.
  for (const SchemeStep& step : scheme.steps) {
    if (!step.chosen || step.partners.empty()) {
      continue;
    }
    const SchemeGroup& owner = scheme.groups[step.group];
    for (std::size_t g = 0; g < scheme.groups.size(); ++g) {
      SchemeGroup& group = scheme.groups[g];
      const double reach = std::max(group.width / 2, MatchTolerance);
      const bool at = std::any_of(step.partners.begin(), step.partners.end(), [&](double mz) {
        return std::fabs(mz - group.observed) <= reach;
      });
      // The first owner found keeps the group. Sticks all have height 0, so none of their groups
      // is ever taken for a partner.
      if (g != step.group && at && group.height < owner.height && !group.partnerOf) {
        group.partnerOf = step.group;
        group.open = false;
        group.why = "the 13C partner of " + PairText(step.pair.m1, step.pair.m2);
      }
    }
  }
  // Done after the pass above, so within it a chosen step still claims its partners even if its
  // own group has just become one.
  for (SchemeStep& step : scheme.steps) {
    if (scheme.groups[step.group].partnerOf) {
      step.chosen = false;
    }
  }
  // The ions of the steps, heaviest m/z first.
  std::set<std::pair<std::int64_t, int>> seen;
  // Adds each mass and charge once, from all steps, chosen or not. Mass 269 with charge 2 stands
  // at m/z 134.5, and an ion without a peak gets 0 per cent.
  const auto add = [&](double mass, int charge) {
    const auto whole = static_cast<std::int64_t>(mass);
    if (!seen.insert({whole, charge}).second) {
      return;
    }
    SchemeIon ion;
    ion.mass = whole;
    ion.charge = charge;
    ion.mz = mass / charge;
    ion.percent = masses.IonPercent(whole, charge).value_or(0);
    if (spectrum.mion && whole == *spectrum.mion && charge == 1) {
      ion.formula = spectrum.formula;
    }
    scheme.ions.push_back(ion);
  };
  for (const SchemeStep& step : scheme.steps) {
    add(step.pair.m1, step.pair.kind.charges.z1);
    add(step.pair.m2, step.pair.kind.charges.z2);
  }
  std::sort(scheme.ions.begin(), scheme.ions.end(),
            [](const SchemeIon& a, const SchemeIon& b) { return a.mz > b.mz; });
  return scheme;
}

}  // namespace quorvel::spectrum
