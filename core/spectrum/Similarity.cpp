#include "spectrum/Similarity.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "spectrum/Peaks.h"

namespace quorvel::spectrum {
namespace {

// `peaks` (ascending by m/z) on whole m/z, intensities on one summed, ascending: the
// whole m/z rises with m/z, so that one pass sums them.
void AddOnWholeMz(std::vector<Point>& whole, const Point& peak) {
  const double mz = WholeMz(peak.mz);
  if (!whole.empty() && whole.back().mz == mz) {
    whole.back().intensity += peak.intensity;
  } else {
    whole.push_back({mz, peak.intensity});
  }
}

std::vector<Point> OnWholeMz(const std::vector<Point>& peaks) {
  std::vector<Point> whole;
  whole.reserve(peaks.size());
  for (const Point& peak : peaks) {
    AddOnWholeMz(whole, peak);
  }
  return whole;
}

// Whether a peak lies at a half mass n + 0.5, where a doubly charged ion would.
bool NearHalfMass(const Point& p) {
  return std::fabs(p.mz - std::floor(p.mz) - 0.5) <= kHalfMassReach;
}

// The pairs of equal whole m/z of two such lists, in one pass.
std::vector<std::pair<std::size_t, std::size_t>> MatchWhole(const std::vector<Point>& a,
                                                            const std::vector<Point>& b) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::size_t j = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    while (j < b.size() && b[j].mz < a[i].mz) {
      ++j;
    }
    if (j < b.size() && b[j].mz == a[i].mz) {
      pairs.emplace_back(i, j);
    }
  }
  return pairs;
}

// Pairs of A's and B's peaks: each peak in one pair at most, those within `tolerance`
// (or `shift` more) taken strongest product first.
std::vector<std::pair<std::size_t, std::size_t>> Match(const std::vector<Point>& a,
                                                       const std::vector<Point>& b,
                                                       double tolerance,
                                                       std::optional<double> shift) {
  struct Candidate {
    double product;
    double distance;
    std::size_t i;
    std::size_t j;
  };
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto near = [&](double target) {
      auto j = static_cast<std::size_t>(
          std::lower_bound(b.begin(), b.end(), target - tolerance,
                           [](const Point& p, double mz) { return p.mz < mz; }) -
          b.begin());
      for (; j < b.size() && b[j].mz <= target + tolerance; ++j) {
        candidates.push_back({a[i].intensity * b[j].intensity, std::fabs(b[j].mz - target), i, j});
      }
    };
    near(a[i].mz);
    if (shift && *shift != 0) {
      near(a[i].mz - *shift);
    }
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    return x.product != y.product ? x.product > y.product : x.distance < y.distance;
  });
  std::vector<bool> usedA(a.size(), false);
  std::vector<bool> usedB(b.size(), false);
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (const Candidate& c : candidates) {
    if (!usedA[c.i] && !usedB[c.j]) {
      usedA[c.i] = usedB[c.j] = true;
      pairs.emplace_back(c.i, c.j);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// The cosine of the vectors `weight` gives the peaks, over the pairs: each weight worked
// out once.
template <typename Weight>
double Cosine(const std::vector<Point>& a, const std::vector<Point>& b,
              const std::vector<std::pair<std::size_t, std::size_t>>& pairs, Weight weight) {
  thread_local std::vector<double> wa;
  thread_local std::vector<double> wb;
  const auto weights = [&](const std::vector<Point>& peaks, std::vector<double>& w) {
    w.resize(peaks.size());
    double norm = 0;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
      w[i] = weight(peaks[i]);
      norm += w[i] * w[i];
    }
    return norm;
  };
  const double na = weights(a, wa);
  const double nb = weights(b, wb);
  double dot = 0;
  for (const auto& [i, j] : pairs) {
    dot += wa[i] * wb[j];
  }
  return na > 0 && nb > 0 ? dot / std::sqrt(na * nb) : 0;
}

// The match factor of A against B over `pairs`, A's and B's intensities scaled to 999.
double MatchFactor(const std::vector<Point>& a, const std::vector<Point>& b,
                   const std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
  const auto scaled = [](const std::vector<Point>& peaks) {
    double base = 0;
    for (const Point& p : peaks) {
      base = std::max(base, p.intensity);
    }
    std::vector<Point> out = peaks;
    for (Point& p : out) {
      p.intensity = base > 0 ? 999 * p.intensity / base : 0;
    }
    return out;
  };
  const std::vector<Point> sa = scaled(a);
  const std::vector<Point> sb = scaled(b);
  const double t1 = std::pow(
      Cosine(sa, sb, pairs, [](const Point& p) { return std::sqrt(p.mz * p.intensity); }), 2);
  double t2 = 0;
  std::size_t n2 = 0;
  for (std::size_t k = 1; k < pairs.size(); ++k) {
    const auto w = [](const Point& p) { return p.mz * std::sqrt(p.intensity); };
    const double ra = w(sa[pairs[k].first]) / w(sa[pairs[k - 1].first]);
    const double rb = w(sb[pairs[k].second]) / w(sb[pairs[k - 1].second]);
    if (ra > 0 && rb > 0) {
      const double r = ra / rb;
      t2 += std::min(r, 1 / r);
      ++n2;
    }
  }
  return MatchFactorOf(static_cast<double>(a.size()), t1, static_cast<double>(n2), t2);
}

}  // namespace

double MatchFactorOf(double n1, double t1, double n2, double t2Sum) {
  const double t2 = n2 > 0 ? t2Sum / n2 : 0;
  const double mf = n1 + n2 > 0 ? 1000 * (n1 * t1 + n2 * t2) / (n1 + n2) : 0;
  return std::min(999.0, mf);
}

bool AccurateMasses(const std::vector<Point>& peaks) {
  std::size_t off = 0;
  for (const Point& peak : peaks) {
    off += std::fabs(peak.mz - std::nearbyint(peak.mz)) > 1e-6 ? 1 : 0;
  }
  return !peaks.empty() && 2 * off > peaks.size();
}

// The published reconstruction's rounding.
double WholeMz(double mz) {
  return std::ceil(mz - 0.649);
}

std::vector<Point> WholeMzPeaks(const Spectrum& spectrum, std::vector<LeftOutPeak>* leftOut) {
  std::vector<Point> whole;
  WholeMzPeaksInto(spectrum, whole, leftOut);
  return whole;
}

void WholeMzPeaksInto(const Spectrum& spectrum, std::vector<Point>& whole,
                      std::vector<LeftOutPeak>* leftOut) {
  whole.clear();
  // A list of peaks none of which lies near a half mass (most spectra) leaves nothing
  // out: it is binned in one pass, into the room `whole` already has.
  if (!spectrum.continuous &&
      std::none_of(spectrum.points.begin(), spectrum.points.end(),
                   [](const Point& p) { return p.intensity > 0 && NearHalfMass(p); })) {
    for (const Point& peak : spectrum.points) {
      if (peak.intensity > 0) {
        AddOnWholeMz(whole, peak);
      }
    }
    return;
  }
  whole = OnWholeMz(ComparedPeaks(spectrum, leftOut));
}

std::vector<Point> ComparedPeaks(const Spectrum& spectrum, std::vector<LeftOutPeak>* leftOut) {
  std::vector<Point> source;
  std::set<double> broad;
  if (spectrum.continuous) {
    for (const Peak& peak : spectrum.peaks) {
      source.push_back({peak.apex, peak.height});
    }
    for (const Peak& peak : MetastableCandidates(spectrum)) {
      broad.insert(peak.apex);
    }
  } else {
    for (const Point& point : spectrum.points) {
      if (point.intensity > 0) {
        source.push_back(point);
      }
    }
  }
  // Most spectra have no peak near a half mass, nor broad ones: kept as they are.
  if (broad.empty() && std::none_of(source.begin(), source.end(), NearHalfMass)) {
    return source;
  }
  std::set<double> wholes;
  for (const Point& p : source) {
    if (std::fabs(p.mz - std::nearbyint(p.mz)) <= kWholeMassReach) {
      wholes.insert(std::nearbyint(p.mz));
    }
  }
  std::vector<Point> kept;
  for (const Point& p : source) {
    const double below = std::floor(p.mz);
    if (broad.count(p.mz) != 0) {
      if (leftOut != nullptr) {
        leftOut->push_back({p.mz, p.intensity, "metastable", false});
      }
    } else if (NearHalfMass(p) && wholes.count(2 * below + 1) != 0) {
      if (leftOut != nullptr) {
        leftOut->push_back({p.mz, p.intensity, "doubly charged", false});
      }
    } else {
      kept.push_back(p);
    }
  }
  return kept;
}

Comparison Compare(const Spectrum& a, const Spectrum& b, const CompareOptions& options) {
  Comparison result;
  std::vector<LeftOutPeak> outA;
  std::vector<LeftOutPeak> outB;
  std::vector<Point> pa = ComparedPeaks(a, &outA);
  std::vector<Point> pb = ComparedPeaks(b, &outB);
  for (LeftOutPeak& peak : outB) {
    peak.second = true;
  }
  result.leftOut = outA;
  result.leftOut.insert(result.leftOut.end(), outB.begin(), outB.end());
  result.accurate = AccurateMasses(pa) && AccurateMasses(pb);
  if (!result.accurate) {
    pa = OnWholeMz(pa);
    pb = OnWholeMz(pb);
  }
  // On whole m/z a pair is one m/z: no tolerance reaches the next.
  const double tolerance = result.accurate ? options.tolerance : 0.25;
  const auto pairs = result.accurate ? Match(pa, pb, tolerance, std::nullopt) : MatchWhole(pa, pb);
  result.cosine = Cosine(pa, pb, pairs, [](const Point& p) { return p.intensity; });
  result.weightedCosine = Cosine(pa, pb, pairs, [&](const Point& p) {
    return std::pow(p.mz, options.mzPower) * std::pow(p.intensity, options.intensityPower);
  });
  result.matchFactor = MatchFactor(pa, pb, pairs);
  // The reverse factor: A's peaks where B (the library's record) has one.
  std::vector<Point> ra;
  std::vector<std::pair<std::size_t, std::size_t>> rpairs;
  for (const auto& [i, j] : pairs) {
    rpairs.emplace_back(ra.size(), j);
    ra.push_back(pa[i]);
  }
  result.reverseMatchFactor = ra.empty() ? 0 : MatchFactor(ra, pb, rpairs);
  std::optional<double> shift;
  if (a.mion && b.mion) {
    shift = static_cast<double>(*a.mion - *b.mion);
  }
  result.modifiedCosine = !shift || *shift == 0
                              ? result.cosine
                              : Cosine(pa, pb, Match(pa, pb, tolerance, shift),
                                       [](const Point& p) { return p.intensity; });
  for (const auto& [i, j] : pairs) {
    result.shared.push_back(
        {pa[i].mz, pb[j].mz, pa[i].intensity, pb[j].intensity, pa[i].mz - pb[j].mz});
  }
  return result;
}

}  // namespace quorvel::spectrum
