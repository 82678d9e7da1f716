#pragma once

#include <string>

#include "Options.h"
#include "spectrum/Spectrum.h"
#include "spectrum/SpectrumReader.h"

namespace quorvel::cli {

// --transitions FILE: for the chosen spectrum, every pair of its whole-mass peaks
// M1 > M2 stronger than --min-intensity per cent of the base peak, M1 descending and
// then M2, with the apparent mass M2 * M2 / M1 the pair would give. The fields: M1, M2,
// M1 - M2 and m* as the rows' fields (padded in tab, bare in csv and json), the two
// intensities with one decimal, and for continuous data whether a broad peak lies at
// that m* ("yes" or "no"; empty for a list of peaks). CSV header
// "m1,m2,loss,mstar,m1_intensity,m2_intensity,broad_peak"; JSON objects of those names.
int RunTransitions(const Options& options);

// --candidates FILE: the broad peaks of the chosen continuous spectrum that may be
// metastable (MetastableCandidates): apex, width at half height (three decimals, as the
// rows' fields) and height in per cent of the base peak (one decimal). CSV header
// "apex,width,height". A spectrum that is a list of peaks has none: that is reported,
// with exit status 1.
int RunCandidates(const Options& options);

// FormatFixed3's text of `value` (padded to the rows' ten characters in tab), and a
// number with one decimal (a per cent), as the spectrum commands write their fields.
std::string Fixed3(long double value, Format format);
std::string Percent(double value, Format format);

// Messages, a line each, on standard error after what was written before; and those
// `reader` holds.
void ReportText(const std::string& messages);
void ReportMessages(spectrum::SpectrumReader& reader);

// The spectrum --index chooses from --spectrum's file, the file's messages reported on
// standard error and `refusals` set where it refused any; throws Error where that
// spectrum cannot be had.
spectrum::Spectrum LoadChosenSpectrum(const Options& options, bool& refusals);

}  // namespace quorvel::cli
