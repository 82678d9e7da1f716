#include "Peaks.h"

#include <algorithm>
#include <cmath>

namespace quorvel::spectrum {
namespace {

// Points mostly closer than this are profile data.
constexpr double kProfileSpacing = 0.3;
// How far a point may lie from a whole mass and still count for it.
constexpr double kWholeMassReach = 0.4;

// Whether most steps between points are shorter than kProfileSpacing.
bool MostlyClose(const std::vector<Point>& points) {
  std::size_t close = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    close += points[i].mz - points[i - 1].mz < kProfileSpacing ? 1 : 0;
  }
  return 2 * close > points.size() - 1;
}

// Where between points a and b the intensity crosses `level`, by linear interpolation.
double Crossing(const Point& a, const Point& b, double level) {
  if (a.intensity == b.intensity) {
    return a.mz;
  }
  return a.mz + (level - a.intensity) * (b.mz - a.mz) / (b.intensity - a.intensity);
}

}  // namespace

void Finish(Spectrum& spectrum, bool saidContinuous) {
  auto& points = spectrum.points;
  if (!std::is_sorted(points.begin(), points.end(),
                      [](const Point& a, const Point& b) { return a.mz < b.mz; })) {
    std::stable_sort(points.begin(), points.end(),
                     [](const Point& a, const Point& b) { return a.mz < b.mz; });
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (kept != 0 && points[kept - 1].mz == points[i].mz) {
      points[kept - 1].intensity = std::max(points[kept - 1].intensity, points[i].intensity);
    } else {
      points[kept++] = points[i];
    }
  }
  points.resize(kept);
  spectrum.continuous = saidContinuous || (points.size() >= 8 && MostlyClose(points));
  spectrum.peaks.clear();
  if (spectrum.continuous) {
    spectrum.peaks = FindPeaks(points);
  }
}

std::vector<Peak> FindPeaks(const std::vector<Point>& points) {
  std::vector<Peak> peaks;
  double largest = 0;
  for (const Point& point : points) {
    largest = std::max(largest, point.intensity);
  }
  if (largest <= 0) {
    return peaks;
  }
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double height = points[i].intensity;
    if (height < largest * 1e-3 || (i > 0 && points[i - 1].intensity >= height)) {
      continue;
    }
    // The top of a plateau is its first point; the plateau must fall on its right.
    std::size_t right = i;
    while (right + 1 < n && points[right + 1].intensity == height) {
      ++right;
    }
    if (right + 1 < n && points[right + 1].intensity > height) {
      continue;
    }
    // The valleys on both sides: how far the peak stands out.
    std::size_t l = i;
    while (l > 0 && points[l - 1].intensity <= points[l].intensity) {
      --l;
    }
    std::size_t r = right;
    while (r + 1 < n && points[r + 1].intensity <= points[r].intensity) {
      ++r;
    }
    const double valley = std::max(points[l].intensity, points[r].intensity);
    if (height - valley < height / 4) {
      continue;
    }
    const double half = height / 2;
    double left = points[i].mz;
    for (std::size_t j = i; j > 0; --j) {
      if (points[j - 1].intensity > height) {
        left = points[j].mz;
        break;
      }
      if (points[j - 1].intensity < half) {
        left = Crossing(points[j - 1], points[j], half);
        break;
      }
      left = points[j - 1].mz;
    }
    double end = points[right].mz;
    for (std::size_t j = right; j + 1 < n; ++j) {
      if (points[j + 1].intensity > height) {
        end = points[j].mz;
        break;
      }
      if (points[j + 1].intensity < half) {
        end = Crossing(points[j], points[j + 1], half);
        break;
      }
      end = points[j + 1].mz;
    }
    peaks.push_back(Peak{(points[i].mz + points[right].mz) / 2, height, end - left});
    i = right;
  }
  return peaks;
}

WholeMasses::WholeMasses(const Spectrum& spectrum) {
  double base = 0;
  const auto count = [&](double mz, double intensity) {
    const double whole = std::nearbyint(mz);
    if (!(intensity > 0) || !(std::fabs(mz - whole) <= kWholeMassReach) ||
        std::fabs(whole) > 9e15) {
      return;
    }
    base = std::max(base, intensity);
    const auto mass = static_cast<std::int64_t>(whole);
    if (!masses_.empty() && masses_.back().first == mass) {
      masses_.back().second = std::max(masses_.back().second, intensity);
    } else {
      masses_.emplace_back(mass, intensity);
    }
  };
  if (spectrum.continuous) {
    for (const Peak& peak : spectrum.peaks) {
      count(peak.apex, peak.height);
    }
  } else {
    for (const Point& point : spectrum.points) {
      count(point.mz, point.intensity);
    }
  }
  // The base peak is the largest of all points, counted or not.
  for (const Point& point : spectrum.points) {
    base = std::max(base, point.intensity);
  }
  for (auto& [mass, intensity] : masses_) {
    intensity = intensity / base * 100;  // divided first: 100 times the largest double overflows
  }
}

std::optional<double> WholeMasses::Percent(std::int64_t mass) const {
  const auto found = std::lower_bound(
      masses_.begin(), masses_.end(), mass,
      [](const std::pair<std::int64_t, double>& entry, std::int64_t m) { return entry.first < m; });
  if (found == masses_.end() || found->first != mass) {
    return std::nullopt;
  }
  return found->second;
}

std::vector<Peak> MetastableCandidates(const Spectrum& spectrum) {
  std::vector<Peak> candidates;
  if (!spectrum.continuous || spectrum.peaks.empty()) {
    return candidates;
  }
  double base = 0;
  for (const Peak& peak : spectrum.peaks) {
    base = std::max(base, peak.height);
  }
  std::vector<double> widths;
  for (const Peak& peak : spectrum.peaks) {
    if (peak.height >= base * 0.05) {
      widths.push_back(peak.width);
    }
  }
  const auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
  std::nth_element(widths.begin(), middle, widths.end());
  const double ordinary = *middle;
  const WholeMasses masses(spectrum);
  for (const Peak& peak : spectrum.peaks) {
    if (!(peak.width >= 3 * ordinary) || !(peak.width > 0)) {
      continue;
    }
    const double below = std::floor(peak.apex);
    const bool halfMass = std::fabs(peak.apex - below - 0.5) <= 0.15;
    if (halfMass && std::fabs(below) < 4e15 &&
        masses.Percent(2 * static_cast<std::int64_t>(below) + 1).has_value()) {
      continue;  // a doubly charged ion of the whole mass 2n + 1
    }
    candidates.push_back(peak);
  }
  return candidates;
}

bool BroadPeakAt(const std::vector<Peak>& candidates, double mstar) {
  return std::any_of(candidates.begin(), candidates.end(), [mstar](const Peak& peak) {
    return std::fabs(peak.apex - mstar) <= std::max(peak.width / 2, 0.05);
  });
}

}  // namespace quorvel::spectrum
