#pragma once

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel::cli {

// The worker threads worth starting for work that keeps a core busy: one a core that
// the process may run on (taskset and cgroups limit them below the machine's).
inline std::size_t WorkerCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<std::size_t>(CPU_COUNT(&set));
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

// Makes the pieces of an output on `workers` threads and hands them on in order. `fill`
// sets up the next piece and returns false when there is none; `emit` passes a made
// piece on. Both run on the calling thread, in the order of the pieces; `make` runs on a
// worker, for several pieces at once. A piece is a Job reused from a few kept in a ring,
// so that what it holds keeps its capacity. An exception from `make` is thrown here when
// its piece's turn to be emitted comes, after every piece before it was emitted; one
// from `fill` or `emit` is thrown on at once. Either way the workers are stopped first.
// With no workers every piece is made on the calling thread. `pieces` bounds the pieces
// in flight (set up and not yet emitted); 0 is twice the workers. With
// `EmitOn::kWriter` (and workers) `emit` runs on a thread of its own instead, still in
// order, so that the calling thread does nothing but fill: where filling is reading a
// file, the reading then never waits for the writing.
enum class EmitOn { kCaller, kWriter };

template <typename Job>
void RunInOrder(std::size_t workers, const std::function<bool(Job&)>& fill,
                const std::function<void(Job&)>& make, const std::function<void(Job&)>& emit,
                std::size_t pieces = 0, EmitOn emitOn = EmitOn::kCaller) {
  if (workers == 0) {
    Job job;
    while (fill(job)) {
      make(job);
      emit(job);
    }
    return;
  }

  struct Slot {
    Job job;
    bool made = false;
    std::exception_ptr error;
  };
  std::vector<Slot> slots(pieces == 0 ? 2 * workers : std::max(pieces, workers));
  std::mutex mutex;
  std::condition_variable filledOne;  // a piece waits to be made, or the work ends
  std::condition_variable madeOne;
  std::condition_variable emittedOne;  // a slot is free again (EmitOn::kWriter)
  std::size_t filled = 0;              // pieces set up so far
  std::size_t taken = 0;               // pieces a worker has begun
  std::size_t emitted = 0;             // pieces passed on (EmitOn::kWriter)
  bool filling = true;                 // more pieces may come (EmitOn::kWriter)
  bool stopping = false;
  std::exception_ptr writerError;

  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      filledOne.wait(lock, [&] { return stopping || taken < filled; });
      if (stopping) {
        return;
      }
      Slot& slot = slots[taken++ % slots.size()];
      lock.unlock();
      try {
        make(slot.job);
      } catch (...) {
        slot.error = std::current_exception();
      }
      lock.lock();
      slot.made = true;
      madeOne.notify_one();
    }
  };

  std::vector<std::thread> threads;
  // Stops and joins the workers however the loop below is left.
  struct Joiner {
    std::vector<std::thread>& threads;
    std::mutex& mutex;
    std::condition_variable& filledOne;
    std::condition_variable& madeOne;
    bool& stopping;
    ~Joiner() {
      {
        const std::lock_guard lock(mutex);
        stopping = true;
      }
      filledOne.notify_all();
      madeOne.notify_all();
      for (std::thread& thread : threads) {
        if (thread.joinable()) {
          thread.join();
        }
      }
    }
  } joiner{threads, mutex, filledOne, madeOne, stopping};
  for (std::size_t i = 0; i < workers; ++i) {
    threads.emplace_back(work);
  }

  if (emitOn == EmitOn::kWriter) {
    // The writer passes the pieces on in order as they are made; an exception of its own
    // or of a piece's `make` stops the work and is thrown here.
    const auto write = [&] {
      std::unique_lock lock(mutex);
      for (;;) {
        madeOne.wait(lock, [&] {
          return stopping || (emitted < filled && slots[emitted % slots.size()].made) ||
                 (!filling && emitted == filled);
        });
        if (stopping || emitted == filled) {
          return;
        }
        Slot& slot = slots[emitted % slots.size()];
        lock.unlock();
        try {
          if (slot.error) {
            std::rethrow_exception(slot.error);
          }
          emit(slot.job);
        } catch (...) {
          lock.lock();
          writerError = std::current_exception();
          stopping = true;
          emittedOne.notify_all();
          return;
        }
        lock.lock();
        ++emitted;
        emittedOne.notify_one();
      }
    };
    threads.emplace_back(write);
    std::thread& writer = threads.back();
    for (;;) {
      std::unique_lock lock(mutex);
      emittedOne.wait(lock, [&] { return stopping || filled - emitted < slots.size(); });
      if (stopping) {
        break;
      }
      // The slot after the last one filled is free: its piece was emitted.
      Slot& slot = slots[filled % slots.size()];
      lock.unlock();
      slot.made = false;
      slot.error = nullptr;
      const bool more = fill(slot.job);  // an exception stops the work through `joiner`
      lock.lock();
      if (!more) {
        filling = false;
        madeOne.notify_all();
        break;
      }
      ++filled;
      filledOne.notify_one();
    }
    writer.join();
    if (writerError) {
      std::rethrow_exception(writerError);
    }
    return;
  }

  bool more = true;
  for (std::size_t emitted = 0;; ++emitted) {
    // A slot is free once its piece was emitted; only this thread fills and emits.
    while (more && filled - emitted < slots.size()) {
      Slot& slot = slots[filled % slots.size()];
      slot.made = false;
      slot.error = nullptr;
      more = fill(slot.job);
      if (more) {
        const std::lock_guard lock(mutex);
        ++filled;
        filledOne.notify_one();
      }
    }
    if (emitted == filled) {
      return;
    }
    Slot& slot = slots[emitted % slots.size()];
    {
      std::unique_lock lock(mutex);
      madeOne.wait(lock, [&slot] { return slot.made; });
    }
    if (slot.error) {
      std::rethrow_exception(slot.error);
    }
    emit(slot.job);
  }
}

}  // namespace quorvel::cli
