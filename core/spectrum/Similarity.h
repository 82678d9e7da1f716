#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "spectrum/Spectrum.h"

namespace quorvel::spectrum {

// How two spectra are compared: binned to whole m/z (the bin of a peak at m is
// ceil(m - 0.649), and a bin's intensity is the sum of its peaks') or, where both carry
// accurate masses, peak to peak within `tolerance`; the weighted cosine's exponents of
// m/z and intensity.
struct CompareOptions {
  double tolerance = 0.1;
  double mzPower = 3;           // Stein and Scott's a
  double intensityPower = 0.6;  // and b
};

// A peak a score leaves out, and why: a broad peak of a profile (metastable) or a peak at
// a half mass n + 0.5 where the whole mass 2n + 1 has a peak (doubly charged).
struct LeftOutPeak {
  double mz = 0;
  double intensity = 0;
  std::string why;      // "metastable" or "doubly charged"
  bool second = false;  // of the second spectrum
};

// A peak both spectra share: its m/z in each, both intensities (as compared: summed on a
// whole m/z), and the m/z difference a - b.
struct SharedPeak {
  double mzA = 0;
  double mzB = 0;
  double intensityA = 0;
  double intensityB = 0;
  double difference = 0;
};

// The scores of two spectra A and B, each on 0 to 1 but the match factors (0 to 999):
//  - cosine: the plain cosine of the intensities, not squared;
//  - weightedCosine: the cosine of m^a I^b (CompareOptions);
//  - matchFactor: an identity match factor after the published reconstruction of the
//    NIST "identity, EI, normal" factor: intensities scaled to a base peak of 999,
//    T1 = the squared cosine of sqrt(m I), T2 = the mean over neighbouring shared peaks
//    of how well their intensity ratios agree (the smaller of r_A / r_B and its inverse,
//    intensities weighted by sqrt(I) times m/z), MF = 1000 (n1 T1 + n2 T2) / (n1 + n2)
//    with n1 the peaks of A and n2 the shared peaks less one, at most 999;
//  - reverseMatchFactor: the same with A's peaks where B has none left out (B being the
//    library's record);
//  - modifiedCosine: the cosine where peaks also match shifted by the difference of the
//    two spectra's M+ (an analogue score, never an identity one; the plain cosine where
//    either M+ is unknown).
// The peaks LeftOut lists enter no score. A profile is compared through its peaks'
// apexes.
struct Comparison {
  double cosine = 0;
  double weightedCosine = 0;
  double matchFactor = 0;
  double reverseMatchFactor = 0;
  double modifiedCosine = 0;
  bool accurate = false;  // compared peak to peak within the tolerance
  std::vector<SharedPeak> shared;
  std::vector<LeftOutPeak> leftOut;
};

Comparison Compare(const Spectrum& a, const Spectrum& b, const CompareOptions& options = {});

// The match factor from its terms: n1 peaks of the first spectrum, T1, and n2
// neighbouring shared pairs whose agreements sum to t2Sum (T2 their mean):
// MF = 1000 (n1 T1 + n2 T2) / (n1 + n2), at most 999; 0 where n1 + n2 is 0.
double MatchFactorOf(double n1, double t1, double n2, double t2Sum);

// The peaks of a spectrum as the scores take them: a list's points above 0, a profile's
// peaks' apexes, but those LeftOut would list (appended to `leftOut`).
std::vector<Point> ComparedPeaks(const Spectrum& spectrum, std::vector<LeftOutPeak>* leftOut);

// Whether most of `peaks` carry an m/z that is not a whole number: two such spectra are
// compared peak to peak within the tolerance, any others on whole m/z.
bool AccurateMasses(const std::vector<Point>& peaks);

// The whole m/z a peak at `mz` is compared at: ceil(mz - 0.649).
double WholeMz(double mz);

// ComparedPeaks on whole m/z: the intensities of one whole m/z summed, ascending.
std::vector<Point> WholeMzPeaks(const Spectrum& spectrum, std::vector<LeftOutPeak>* leftOut);
// The same into `whole`, reusing its room.
void WholeMzPeaksInto(const Spectrum& spectrum, std::vector<Point>& whole,
                      std::vector<LeftOutPeak>* leftOut);

}  // namespace quorvel::spectrum
