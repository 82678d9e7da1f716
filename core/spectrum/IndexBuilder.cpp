/*
 * Passes spectra in batches from the calling thread to a worker that feeds the index. `batch_`
 * belongs to the caller, `waiting_` and `ending_` are shared under `lock_`, and one condition
 * variable signals both room and work.
 */
#include "spectrum/IndexBuilder.h"

#include <utility>

namespace quorvel::spectrum {

// `thread_` is declared last, so the lock and queue exist before Run starts.
IndexBuilder::IndexBuilder(PeakIndex& index) : index_(index), thread_([this] { Run(); }) {}

IndexBuilder::~IndexBuilder() {
  Finish();
}

void IndexBuilder::Add(const Spectrum& spectrum) {
  // A list of peaks needs only its points; a profile its peaks too.
  Spectrum copy;
  copy.continuous = spectrum.continuous;
  copy.points = spectrum.points;
  if (spectrum.continuous) {
    copy.peaks = spectrum.peaks;
  }
  batch_.push_back(std::move(copy));
  if (batch_.size() == kBatch) {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [this] { return waiting_.size() < kWaiting; });
    waiting_.push_back(std::move(batch_));
    batch_ = {};
    changed_.notify_all();
  }
}

void IndexBuilder::Finish() {
  // True when the destructor follows an explicit Finish.
  if (!thread_.joinable()) {
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(lock_);
    if (!batch_.empty()) {
      waiting_.push_back(std::move(batch_));
      batch_ = {};
    }
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
  // Must follow the join: until then the worker may still be adding.
  index_.ShrinkToFit();
}

void IndexBuilder::Run() {
  for (;;) {
    std::vector<Spectrum> batch;
    {
      std::unique_lock<std::mutex> lock(lock_);
      changed_.wait(lock, [this] { return !waiting_.empty() || ending_; });
      // `ending_` counts only once the queue is empty, so batches already queued are still
      // indexed.
      if (waiting_.empty()) {
        return;
      }
      batch = std::move(waiting_.front());
      waiting_.pop_front();
    }
    changed_.notify_all();
    for (const Spectrum& spectrum : batch) {
      index_.Add(spectrum);
    }
  }
}

}  // namespace quorvel::spectrum
