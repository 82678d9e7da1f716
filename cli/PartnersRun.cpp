/*
 * Turns two formulas into a table of isotopologue transitions, one record each, and, given a
 * spectrum, sets the measured broad peaks beside them. Peaks are assigned to partners before any
 * record is written, since an observed height needs the first partner's peak as its divisor. The
 * column names and each record's fields are built apart and must keep the same order and count.
 */
#include "PartnersRun.h"

#include <cmath>
#include <string>
#include <vector>

#include "RecordFormat.h"
#include "SpectrumRun.h"
#include "chemistry/Formula.h"
#include "chemistry/IsotopePartners.h"
#include "spectrum/Peaks.h"

namespace quorvel::cli {

int RunPartners(const Options& options) {
  // Both formulas must have been checked before this call: the results are dereferenced below
  // without a test.
  const auto precursor = spectrum::CompositionOf(options.partners[0]);
  const auto product = spectrum::CompositionOf(options.partners[1]);
  const Format format = options.format;
  std::vector<std::string> names = {"m1",   "m2",       "mstar",    "height",     "kept",
                                    "lost", "m1_exact", "m2_exact", "mstar_exact"};
  bool refusals = false;
  std::optional<spectrum::Spectrum> profile;
  if (!options.spectrumFile.empty()) {
    profile = LoadChosenSpectrum(options, refusals);
    names.emplace_back("observed");
  }
  // Per cent becomes a fraction here: a minHeight of 1 is passed as 0.01.
  const auto partners = spectrum::IsotopePartners(*precursor, *product, options.minHeight / 100);
  // Each broad peak of the profile is the partner's whose m* lies nearest its apex, within
  // its half width; a partner that gets none may lie under another peak.
  std::vector<const spectrum::Peak*> owned(partners.size(), nullptr);
  // Declared outside the block because `owned` points into it until the last record is written; it
  // must not grow or be reordered after the assignment.
  std::vector<spectrum::Peak> broad;
  if (profile) {
    broad = spectrum::MetastableCandidates(*profile);
    for (const spectrum::Peak& peak : broad) {
      std::size_t nearest = partners.size();
      // The reach shrinks with each closer partner: for an apex at 100 and a width of 2, a partner
      // at 99.5 cuts it from 1 to 0.5, and one at 100.2 then wins with 0.2.
      double distance = peak.width / 2;
      for (std::size_t i = 0; i < partners.size(); ++i) {
        const double at = partners[i].exactMstar.value_or(partners[i].mstar);
        if (std::fabs(at - peak.apex) <= distance) {
          distance = std::fabs(at - peak.apex);
          nearest = i;
        }
      }
      if (nearest < partners.size()) {
        owned[nearest] = &peak;
      }
    }
  }
  // Null without a profile, without partners, or when the first partner got no peak; no ratio can
  // then be given.
  const spectrum::Peak* main = owned.empty() ? nullptr : owned.front();
  RecordStream records(RecordFormat(format, names));
  const RecordFormat& shape = records.format();
  const auto exact = [&](const std::optional<double>& value) {
    return value ? Fixed3(*value, format) : std::string(shape.Missing());
  };
  for (const spectrum::PartnerTransition& partner : partners) {
    std::vector<std::string> fields = {Fixed3(static_cast<long double>(partner.m1), format),
                                       Fixed3(static_cast<long double>(partner.m2), format),
                                       Fixed3(partner.mstar, format),
                                       Fixed3(partner.height, format),
                                       shape.Text(spectrum::HeavyAtomsText(partner.kept)),
                                       shape.Text(spectrum::HeavyAtomsText(partner.lost)),
                                       exact(partner.exact1),
                                       exact(partner.exact2),
                                       exact(partner.exactMstar)};
    if (profile) {
      // The index comes from the element's address, so the loop must go by reference.
      const std::size_t i = static_cast<std::size_t>(&partner - partners.data());
      const spectrum::Peak* over =
          spectrum::PeakOver(*profile, partner.exactMstar.value_or(partner.mstar));
      // A partner with a peak of its own but no `main` to divide by ends in the last branch, as
      // missing, not as hidden.
      if (owned[i] != nullptr && main != nullptr) {
        fields.push_back(Fixed3(owned[i]->height / main->height, format));
      } else if (owned[i] == nullptr && over != nullptr) {
        // Fixed to the CSV notation, so the m/z inside this text has a "." in every format.
        fields.push_back(shape.Text("hidden under m/z " + Fixed3(over->apex, Format::kCsv)));
      } else {
        fields.emplace_back(shape.Missing());
      }
    }
    records.Add(fields);
  }
  records.End();
  return refusals ? 1 : 0;
}

}  // namespace quorvel::cli
