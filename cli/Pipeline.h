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
// `EmitOn::kWorkers` (and workers) the workers emit instead, still in order: whichever
// finds the next piece made, while no other emits one, emits it and then makes pieces
// again. The calling thread then does nothing but fill: where filling is reading a file,
// the reading never waits for the writing. And no thread waits while another has work
// that could be shared: a writer of its own would share a core with a worker where there
// are as many threads as cores, and leave the other core idle, as the scheduler moves
// neither of them there.
enum class EmitOn { kCaller, kWorkers };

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
  std::condition_variable emittedOne;  // a slot is free again (EmitOn::kWorkers)
  std::size_t filled = 0;              // pieces set up so far
  std::size_t taken = 0;               // pieces a worker has begun
  std::size_t emitted = 0;             // pieces passed on (EmitOn::kWorkers)
  bool filling = true;                 // more pieces may come (EmitOn::kWorkers)
  bool stopping = false;
  std::exception_ptr emitError;

  // Makes the next piece set up, with `lock` let go meanwhile.
  const auto makeNext = [&](std::unique_lock<std::mutex>& lock) {
    Slot& slot = slots[taken++ % slots.size()];
    lock.unlock();
    try {
      make(slot.job);
    } catch (...) {
      slot.error = std::current_exception();
    }
    lock.lock();
    slot.made = true;
  };

  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      filledOne.wait(lock, [&] { return stopping || taken < filled; });
      if (stopping) {
        return;
      }
      makeNext(lock);
      madeOne.notify_one();
    }
  };

  // EmitOn::kWorkers: a worker emits the next piece where it is made and no other worker
  // is emitting one, and otherwise makes a piece set up; the emitting comes first, as it
  // frees a slot for the calling thread to fill.
  bool emitting = false;
  const auto workAndEmit = [&] {
    std::unique_lock lock(mutex);
    const auto emittable = [&] {
      return !emitting && emitted < filled && slots[emitted % slots.size()].made;
    };
    for (;;) {
      filledOne.wait(lock, [&] {
        return stopping || emittable() || taken < filled || (!filling && emitted == filled);
      });
      if (stopping) {
        return;
      }
      if (emittable()) {
        Slot& slot = slots[emitted % slots.size()];
        emitting = true;
        lock.unlock();
        try {
          if (slot.error) {
            std::rethrow_exception(slot.error);
          }
          emit(slot.job);
        } catch (...) {
          lock.lock();
          emitError = std::current_exception();
          stopping = true;
          emittedOne.notify_all();
          filledOne.notify_all();
          return;
        }
        lock.lock();
        emitting = false;
        ++emitted;
        emittedOne.notify_one();
        if (!filling && emitted == filled) {
          filledOne.notify_all();  // the work is done
        }
      } else if (taken < filled) {
        makeNext(lock);  // emitted by this worker next, unless another is emitting
      } else {
        return;  // every piece emitted
      }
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
    if (emitOn == EmitOn::kWorkers) {
      threads.emplace_back(workAndEmit);
    } else {
      threads.emplace_back(work);
    }
  }

  if (emitOn == EmitOn::kWorkers) {
    for (;;) {
      std::unique_lock lock(mutex);
      emittedOne.wait(lock, [&] { return stopping || filled - emitted < slots.size(); });
      if (stopping) {
        break;
      }
      Slot& slot = slots[filled % slots.size()];
      lock.unlock();
      slot.made = false;
      slot.error = nullptr;
      const bool more = fill(slot.job);  // an exception stops the work through `joiner`
      lock.lock();
      if (!more) {
        filling = false;
        filledOne.notify_all();
        emittedOne.wait(lock, [&] { return stopping || emitted == filled; });
        break;
      }
      ++filled;
      filledOne.notify_one();
    }
    if (emitError) {
      std::rethrow_exception(emitError);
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
