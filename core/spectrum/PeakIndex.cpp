#include "spectrum/PeakIndex.h"

#include "spectrum/KeepBest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

namespace quorvel::spectrum {
namespace {

constexpr int kLevels = 16;
constexpr unsigned kStepBits = 4;
constexpr std::uint32_t kLongestStep = (1U << kStepBits) - 1;  // in the byte
constexpr std::size_t kChunk = 1024;                           // records a thread takes at a time
constexpr double kHighestMz = 1U << 20;                        // no ion's whole m/z lies above

// The intensity level L stands for, the base peak's being 1.
double LevelValue(int level) {
  return std::pow(1000.0, -static_cast<double>(level) / (kLevels - 1));
}

// The boundaries of the levels, halfway between them on the log scale, descending.
const std::array<double, kLevels - 1> kBounds = [] {
  std::array<double, kLevels - 1> bounds{};
  for (int i = 0; i < kLevels - 1; ++i) {
    bounds[static_cast<std::size_t>(i)] =
        std::pow(1000.0, -(static_cast<double>(i) + 0.5) / (kLevels - 1));
  }
  return bounds;
}();

// The level nearest to `ratio` (of the base peak, in (0, 1]) on the log scale: how many
// boundaries lie above it, counted without a branch (a library holds tens of millions
// of peaks, whose levels a search would mispredict).
std::uint8_t LevelOf(double ratio) {
  unsigned level = 0;
  for (const double bound : kBounds) {
    level += ratio < bound ? 1U : 0U;
  }
  return static_cast<std::uint8_t>(level);
}

// Walks the peaks of one record's bytes: f(whole m/z, level).
template <typename F>
void Walk(const std::uint8_t* p, const std::uint8_t* end, F&& f) {
  std::uint32_t mz = 0;
  while (p != end) {
    const std::uint8_t byte = *p++;
    std::uint32_t step = byte & kLongestStep;
    if (step == 0) {
      for (unsigned shift = 0; p != end; shift += 7) {
        const std::uint8_t part = *p++;
        step |= static_cast<std::uint32_t>(part & 0x7fU) << shift;
        if ((part & 0x80U) == 0) {
          break;
        }
      }
    }
    mz += step;
    f(mz, byte >> kStepBits);
  }
}

}  // namespace

void PeakIndex::Add(const Spectrum& spectrum) {
  thread_local std::vector<std::uint8_t> bytes;
  thread_local std::vector<Point> peaks;
  bytes.clear();
  WholeMzPeaksInto(spectrum, peaks, nullptr);
  // (A comparison, not std::max, whose reference would keep `base` in memory.)
  double base = 0;
  for (const Point& p : peaks) {
    base = p.intensity > base ? p.intensity : base;
  }
  std::uint32_t last = 0;
  for (const Point& p : peaks) {
    if (!(p.mz >= 1 && p.mz <= kHighestMz) || !(p.intensity > 0)) {
      continue;
    }
    const auto mz = static_cast<std::uint32_t>(p.mz);
    const std::uint32_t step = mz - last;
    last = mz;
    const auto level = static_cast<std::uint8_t>(LevelOf(p.intensity / base) << kStepBits);
    if (step <= kLongestStep) {
      bytes.push_back(static_cast<std::uint8_t>(level | step));
    } else {
      bytes.push_back(level);
      for (std::uint32_t rest = step; rest != 0; rest >>= 7U) {
        bytes.push_back(static_cast<std::uint8_t>((rest & 0x7fU) | (rest > 0x7f ? 0x80U : 0U)));
      }
    }
  }
  highest_ = std::max(highest_, last);
  if (blocks_.empty() || blocks_.back().size() + bytes.size() > blocks_.back().capacity()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlock, bytes.size()));
  }
  std::vector<std::uint8_t>& block = blocks_.back();
  starts_.push_back(
      {static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(block.size())});
  block.insert(block.end(), bytes.begin(), bytes.end());
}

void PeakIndex::ShrinkToFit() {
  starts_.shrink_to_fit();
  if (!blocks_.empty()) {
    blocks_.back().shrink_to_fit();
  }
  blocks_.shrink_to_fit();
}

std::pair<const std::uint8_t*, const std::uint8_t*> PeakIndex::BytesOf(std::size_t record) const {
  // A record's bytes end where the next record's begin, or with its block.
  const Start& start = starts_[record];
  const std::vector<std::uint8_t>& block = blocks_[start.block];
  const std::size_t end = record + 1 < starts_.size() && starts_[record + 1].block == start.block
                              ? starts_[record + 1].offset
                              : block.size();
  return {block.data() + start.offset, block.data() + end};
}

std::size_t PeakIndex::Bytes() const {
  std::size_t bytes =
      starts_.capacity() * sizeof(Start) + blocks_.capacity() * sizeof(std::vector<std::uint8_t>);
  for (const auto& block : blocks_) {
    bytes += block.capacity();
  }
  return bytes;
}

std::vector<Point> PeakIndex::Peaks(std::size_t record) const {
  const auto [begin, end] = BytesOf(record);
  std::vector<Point> peaks;
  Walk(begin, end, [&](std::uint32_t mz, unsigned level) {
    peaks.push_back({static_cast<double>(mz), LevelValue(static_cast<int>(level))});
  });
  return peaks;
}

std::vector<PeakIndex::Hit> PeakIndex::Best(const Spectrum& query, std::size_t count, Score score,
                                            const CompareOptions& options, unsigned threads,
                                            const std::atomic<bool>* cancel,
                                            std::atomic<std::size_t>* done) const {
  if (count == 0 || starts_.empty()) {
    return {};
  }
  const QueryScores scores(query, options, highest_);
  // The levels' intensity, its power b and its square root.
  std::array<double, kLevels> value{};
  std::array<double, kLevels> powered{};
  std::array<double, kLevels> root{};
  for (int level = 0; level < kLevels; ++level) {
    const auto l = static_cast<std::size_t>(level);
    value[l] = LevelValue(level);
    powered[l] = std::pow(value[l], options.intensityPower);
    root[l] = std::sqrt(value[l]);
  }
  const auto scoreOf = [&](std::size_t record) {
    QueryScores::Sums sums;
    const auto [begin, end] = BytesOf(record);
    Walk(begin, end, [&](std::uint32_t mz, unsigned level) {
      scores.Add(sums, mz, value[level], powered[level], root[level]);
    });
    return scores.Final(sums, score);
  };

  // Each thread keeps the best `count` of the chunks it takes, a heap with the weakest
  // on top; the heaps are merged at the end.
  const auto weaker = [](const Hit& a, const Hit& b) {
    return a.score != b.score ? a.score > b.score : a.record < b.record;
  };
  const unsigned workers =
      std::max(1U, threads != 0 ? threads : std::thread::hardware_concurrency());
  std::vector<std::vector<Hit>> heaps(workers);
  std::atomic<std::size_t> next{0};
  const auto work = [&](std::vector<Hit>& heap) {
    for (;;) {
      if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
        return;
      }
      const std::size_t first = next.fetch_add(kChunk);
      if (first >= starts_.size()) {
        return;
      }
      const std::size_t last = std::min(starts_.size(), first + kChunk);
      for (std::size_t record = first; record < last; ++record) {
        KeepBest(heap, Hit{record, scoreOf(record)}, count, weaker);
      }
      if (done != nullptr) {
        done->fetch_add(last - first, std::memory_order_relaxed);
      }
    }
  };
  {
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < workers; ++t) {
      pool.emplace_back([&, t] { work(heaps[t]); });
    }
    work(heaps[0]);
  }
  if (cancel != nullptr && cancel->load()) {
    return {};
  }
  std::vector<Hit> all;
  for (const auto& heap : heaps) {
    all.insert(all.end(), heap.begin(), heap.end());
  }
  std::sort(all.begin(), all.end(), weaker);
  if (all.size() > count) {
    all.resize(count);
  }
  return all;
}

}  // namespace quorvel::spectrum
