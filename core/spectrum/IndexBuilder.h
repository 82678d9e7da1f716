#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "spectrum/PeakIndex.h"
#include "spectrum/Spectrum.h"

namespace quorvel::spectrum {

// Fills a PeakIndex on a thread of its own, so that the thread reading a library only
// hands each spectrum over: the spectra go in batches, in order, at most a few batches
// waiting at a time (the reader waits where more would).
class IndexBuilder {
 public:
  explicit IndexBuilder(PeakIndex& index);
  // Adds what was handed over, then ends the thread.
  ~IndexBuilder();
  IndexBuilder(const IndexBuilder&) = delete;
  IndexBuilder& operator=(const IndexBuilder&) = delete;

  // Hands over a copy of what the index takes of `spectrum`.
  void Add(const Spectrum& spectrum);
  // Adds every spectrum handed over and shrinks the index; nothing may be added after.
  void Finish();

 private:
  static constexpr std::size_t kBatch = 256;
  static constexpr std::size_t kWaiting = 2;
  void Run();

  PeakIndex& index_;
  std::vector<Spectrum> batch_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::vector<Spectrum>> waiting_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace quorvel::spectrum
