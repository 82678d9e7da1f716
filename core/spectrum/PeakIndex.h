#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "spectrum/QueryScores.h"
#include "spectrum/Similarity.h"
#include "spectrum/Spectrum.h"

namespace quorvel::spectrum {

// The peaks of a library's records kept in little memory, so that the library can be
// searched again without reading its file: each record's peaks as the scores take them
// on whole m/z (WholeMzPeaks), a byte a peak. The low 4 bits hold the step up from the
// peak before (1 to 15; 0 where a longer step follows as a base-128 number), the high 4
// bits the intensity on a log scale: level L stands for base / 1000^(L / 15), so that a
// level is a factor of about 1.6 and the last one 0.1 % of the record's base peak (and
// everything below it). A library of 300,000 EI records of 100 peaks takes about 35 MB. Whole m/z
// below 1 or above 2^20 are no ion's and are not kept.
//   The scores it gives are those of Compare on whole m/z with the intensities as kept:
// close enough to rank a library, not to report; a search scores its best few again
// from their records (Rescore).
class PeakIndex {
 public:
  // Appends `spectrum` as the next record (records are numbered from 0 in this order).
  void Add(const Spectrum& spectrum);
  std::size_t Size() const { return starts_.size(); }
  // Gives back the room kept for more records, once the last is added.
  void ShrinkToFit();
  // The memory it holds, in bytes.
  std::size_t Bytes() const;
  // Record `record`'s peaks as kept: whole m/z, intensities on the log scale (base 1).
  std::vector<Point> Peaks(std::size_t record) const;

  using Score = spectrum::Score;
  struct Hit {
    std::size_t record = 0;
    double score = 0;
  };
  // The `count` records scoring best against `query` by `score`, best first (of equal
  // scores the first record first), scored on `threads` threads (0: one a core). `done`
  // counts the records scored as the search goes; once `cancel` is set the search stops
  // and returns nothing.
  std::vector<Hit> Best(const Spectrum& query, std::size_t count, Score score,
                        const CompareOptions& options = {}, unsigned threads = 0,
                        const std::atomic<bool>* cancel = nullptr,
                        std::atomic<std::size_t>* done = nullptr) const;

 private:
  // Records stand whole in blocks of kBlock bytes (or one of their own where larger), so
  // that the index grows without copying what it holds.
  static constexpr std::size_t kBlock = std::size_t{1} << 22;
  struct Start {
    std::uint32_t block;
    std::uint32_t offset;
  };
  std::pair<const std::uint8_t*, const std::uint8_t*> BytesOf(std::size_t record) const;
  std::vector<std::vector<std::uint8_t>> blocks_;
  std::vector<Start> starts_;
  std::uint32_t highest_ = 0;  // the highest whole m/z of any record
};

}  // namespace quorvel::spectrum
