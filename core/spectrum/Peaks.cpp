#include "spectrum/Peaks.h"

#include <algorithm>
#include <cmath>

namespace quorvel::spectrum {
namespace {

// The median step of profile data whose kind the file does not say is below this.
constexpr double kProfileSpacing = 0.3;
// The fewest points such a profile holds.
constexpr std::size_t kProfilePoints = 200;

// Where between points a and b the intensity crosses `level`, by linear interpolation.
double Crossing(const Point& a, const Point& b, double level) {
  if (a.intensity == b.intensity) {
    return a.mz;
  }
  return a.mz + (level - a.intensity) * (b.mz - a.mz) / (b.intensity - a.intensity);
}

// Whether every point's m/z is above the one before (false at a NaN). Looks at blocks of
// points without a branch a point, and writes nothing.
bool RisesStrictly(const std::vector<Point>& points) {
  constexpr std::size_t kBlock = 16;
  const std::size_t n = points.size();
  std::size_t i = 1;
  for (; i + kBlock <= n; i += kBlock) {
    bool rises = true;
    for (std::size_t j = i; j < i + kBlock; ++j) {
      rises &= points[j - 1].mz < points[j].mz;
    }
    if (!rises) {
      return false;
    }
  }
  for (; i < n; ++i) {
    if (!(points[i - 1].mz < points[i].mz)) {
      return false;
    }
  }
  return true;
}

// Points of one m/z are made one, the largest, in place; returns how many are kept.
// With `check`, stops early and returns 0 at a point below the one before it, which
// needs sorting.
std::size_t MergeSorted(std::vector<Point>& points, bool check) {
  if (points.empty()) {
    return 0;
  }
  if (check && RisesStrictly(points)) {
    return points.size();  // nothing to merge or sort, as in most lists of peaks
  }
  // The point being merged is held in `last` and stored once the next m/z comes.
  std::size_t kept = 0;
  Point last = points[0];
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point point = points[i];
    if (point.mz == last.mz) {
      last.intensity = std::max(last.intensity, point.intensity);
      continue;
    }
    if (check && point.mz < last.mz) {
      return 0;
    }
    points[kept++] = last;
    last = point;
  }
  points[kept++] = last;
  return kept;
}

}  // namespace

void Finish(Spectrum& spectrum, DataKind kind, bool withPeaks) {
  auto& points = spectrum.points;
  std::size_t kept = MergeSorted(points, true);
  if (kept == 0 && !points.empty()) {
    // What was merged before the first step down is merged again after sorting, to the
    // same largest intensity. Points written from the highest m/z down are turned round
    // in place: a sort would take as much memory again.
    const auto below = [](const Point& a, const Point& b) { return a.mz < b.mz; };
    if (std::is_sorted(points.rbegin(), points.rend(), below)) {
      std::reverse(points.begin(), points.end());
    } else {
      std::stable_sort(points.begin(), points.end(), below);
    }
    kept = MergeSorted(points, false);
  }
  points.resize(kept);
  spectrum.continuous =
      kind == DataKind::kProfile || (kind == DataKind::kUnsaid && LooksLikeProfile(points));
  spectrum.peaks.clear();
  if (spectrum.continuous && withPeaks) {
    spectrum.peaks = FindPeaks(points);
  }
}

bool LooksLikeProfile(const std::vector<Point>& points) {
  const std::size_t n = points.size();
  if (n < kProfilePoints) {
    return false;
  }
  std::vector<double> steps(n - 1);
  std::size_t apexes = 0;
  for (std::size_t i = 1; i < n; ++i) {
    steps[i - 1] = points[i].mz - points[i - 1].mz;
    if (i + 1 < n && points[i].intensity > points[i - 1].intensity &&
        points[i].intensity > points[i + 1].intensity) {
      ++apexes;
    }
  }
  if (5 * apexes > n) {
    return false;
  }
  const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
  std::nth_element(steps.begin(), middle, steps.end());
  const double median = *middle;
  if (!(median > 0) || !(median < kProfileSpacing)) {
    return false;
  }
  const auto even = std::count_if(steps.begin(), steps.end(), [median](double step) {
    return step >= median / 2 && step <= median * 2;
  });
  return 10 * static_cast<std::size_t>(even) >= 9 * steps.size();
}

double BasePeak(const std::vector<Point>& points) {
  double base = 0;
  for (const Point& point : points) {
    base = std::max(base, point.intensity);
  }
  return base;
}

std::vector<Peak> FindPeaks(const std::vector<Point>& points) {
  std::vector<Peak> peaks;
  const double largest = BasePeak(points);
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
  const auto half = [&](double mz, double intensity) {
    const double below = std::floor(mz);
    if (!(intensity > 0) || !(std::fabs(mz - below - 0.5) <= kHalfMassReach) ||
        std::fabs(below) > 4e15) {
      return;
    }
    const auto mass = 2 * static_cast<std::int64_t>(below) + 1;
    if (!halves_.empty() && halves_.back().first == mass) {
      halves_.back().second = std::max(halves_.back().second, intensity);
    } else {
      halves_.emplace_back(mass, intensity);
    }
  };
  const auto count = [&](double mz, double intensity) {
    const double whole = std::nearbyint(mz);
    if (!(std::fabs(mz - whole) <= kWholeMassReach)) {
      half(mz, intensity);  // a peak off the whole masses may stand at a half one
      return;
    }
    if (!(intensity > 0) || std::fabs(whole) > 9e15) {
      return;
    }
    base = std::max(base, intensity);
    const auto mass = static_cast<std::int64_t>(whole);
    if (!masses_.empty() && masses_.back().first == mass) {
      if (intensity > masses_.back().second) {
        masses_.back().second = intensity;
        mz_.back() = mz;
      }
    } else {
      masses_.emplace_back(mass, intensity);
      mz_.push_back(mz);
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
  base = std::max(base, BasePeak(spectrum.points));
  for (auto& [mass, intensity] : masses_) {
    intensity = intensity / base * 100;  // divided first: 100 times the largest double overflows
  }
  for (auto& [mass, intensity] : halves_) {
    intensity = intensity / base * 100;
  }
}

std::optional<double> WholeMasses::IonPercent(std::int64_t mass, int charge) const {
  if (charge == 1) {
    return Percent(mass);
  }
  if (charge != 2) {
    return std::nullopt;
  }
  if (mass % 2 == 0) {
    return Percent(mass / 2);
  }
  const auto found = std::lower_bound(
      halves_.begin(), halves_.end(), mass,
      [](const std::pair<std::int64_t, double>& entry, std::int64_t m) { return entry.first < m; });
  return found == halves_.end() || found->first != mass ? std::nullopt
                                                        : std::optional(found->second);
}

std::vector<std::pair<std::int64_t, double>> WholeMasses::IonMasses(int charge) const {
  if (charge == 1) {
    return masses_;
  }
  std::vector<std::pair<std::int64_t, double>> ions;
  if (charge != 2) {
    return ions;
  }
  ions.reserve(masses_.size() + halves_.size());
  for (const auto& [mass, percent] : masses_) {
    ions.emplace_back(2 * mass, percent);
  }
  ions.insert(ions.end(), halves_.begin(), halves_.end());
  std::sort(ions.begin(), ions.end());
  return ions;
}

const std::pair<std::int64_t, double>* WholeMasses::Find(std::int64_t mass) const {
  const auto found = std::lower_bound(
      masses_.begin(), masses_.end(), mass,
      [](const std::pair<std::int64_t, double>& entry, std::int64_t m) { return entry.first < m; });
  return found == masses_.end() || found->first != mass ? nullptr : &*found;
}

std::optional<double> WholeMasses::MeasuredMz(std::int64_t mass) const {
  const auto* entry = Find(mass);
  if (entry == nullptr) {
    return std::nullopt;
  }
  return mz_[static_cast<std::size_t>(entry - masses_.data())];
}

std::optional<double> WholeMasses::Percent(std::int64_t mass) const {
  const auto* entry = Find(mass);
  if (entry == nullptr) {
    return std::nullopt;
  }
  return entry->second;
}

std::optional<double> ResolvingPower(const Spectrum& spectrum) {
  double base = 0;
  for (const Peak& peak : spectrum.peaks) {
    base = std::max(base, peak.height);
  }
  std::vector<double> powers;
  for (const Peak& peak : spectrum.peaks) {
    if (peak.height >= base * 0.05 && peak.width > 0 && peak.apex > 0) {
      powers.push_back(peak.apex / peak.width);
    }
  }
  if (!spectrum.continuous || powers.empty()) {
    return std::nullopt;
  }
  // The upper median: where most strong peaks are ordinary, a broad one among them does
  // not lower it.
  const auto middle = powers.begin() + static_cast<std::ptrdiff_t>(powers.size() / 2);
  std::nth_element(powers.begin(), middle, powers.end());
  return *middle;
}

std::vector<Peak> MetastableCandidates(const Spectrum& spectrum) {
  std::vector<Peak> candidates;
  const auto power = ResolvingPower(spectrum);
  if (!power) {
    return candidates;
  }
  const WholeMasses masses(spectrum);
  for (const Peak& peak : spectrum.peaks) {
    if (!(peak.width >= 3 * peak.apex / *power) || !(peak.width > 0)) {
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

const Peak* PeakOver(const Spectrum& spectrum, double mz) {
  const Peak* over = nullptr;
  for (const Peak& peak : spectrum.peaks) {
    if (std::fabs(peak.apex - mz) <= peak.width / 2) {
      over = &peak;
    }
  }
  return over;
}

}  // namespace quorvel::spectrum
