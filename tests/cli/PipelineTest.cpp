/*
 * Checks that RunInOrder takes pieces from a fill callback, has them made by a varying number of
 * workers and emits them one at a time in the order they were filled. The fixture's Run supplies
 * the three callbacks and records what was emitted, and the tests compare that record with 0, 1, 2
 * and so on. Failures are thrown from each callback in turn to see that the exception reaches the
 * caller. Every test runs once for each worker count and emitting mode listed at the end.
 */
#include "Pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::cli {
namespace {

struct Piece {
  std::size_t number = 0;
  std::size_t made = 0;  // the number as `make` saw it
};

struct Mode {
  std::size_t workers;
  EmitOn emitOn;
};

std::string ModeName(const testing::TestParamInfo<Mode>& info) {
  return std::to_string(info.param.workers) +
         (info.param.emitOn == EmitOn::kWorkers ? "WorkersEmitting" : "CallerEmitting");
}

class RunInOrderTest : public testing::TestWithParam<Mode> {
 protected:
  // Runs `count` pieces through a ring of four, the making of some of them slowed so
  // that later ones are made first; `failAt` is a piece whose making, or emitting,
  // throws. The pieces emitted are kept in emitted_, in the order emitted.
  void Run(std::size_t count, std::size_t failMaking = SIZE_MAX,
           std::size_t failEmitting = SIZE_MAX) {
    // Not atomic, so this relies on fill never running on two threads at once.
    std::size_t next = 0;
    emitted_.clear();
    std::atomic<int> emitting{0};
    const std::function<bool(Piece&)> fill = [&](Piece& piece) {
      if (next == count) {
        return false;
      }
      piece.number = next++;
      return true;
    };
    const std::function<void(Piece&)> make = [&](Piece& piece) {
      // Slows pieces 3, 10, 17 and so on. The failing pieces 17 and 38 are among them, so later
      // pieces can be made before their turn comes.
      if (piece.number % 7 == 3) {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
      if (piece.number == failMaking) {
        throw std::runtime_error("making " + std::to_string(piece.number));
      }
      piece.made = piece.number;
    };
    const std::function<void(Piece&)> emit = [&](Piece& piece) {
      // fetch_add returns the count before the increment, so anything but 0 means another emit is
      // still running. Run doesn't reset the flag, so it covers all runs of a test.
      overlapped_ = overlapped_ || emitting.fetch_add(1) != 0;
      if (piece.number == failEmitting) {
        emitting.fetch_sub(1);
        throw std::runtime_error("emitting " + std::to_string(piece.number));
      }
      EXPECT_EQ(piece.made, piece.number);
      emitted_.push_back(piece.number);
      emitting.fetch_sub(1);
    };
    RunInOrder<Piece>(GetParam().workers, fill, make, emit, 4, GetParam().emitOn);
  }

  static std::vector<std::size_t> FirstOnes(std::size_t n) {
    std::vector<std::size_t> numbers(n);
    for (std::size_t i = 0; i < n; ++i) {
      numbers[i] = i;
    }
    return numbers;
  }

  std::vector<std::size_t> emitted_;
  bool overlapped_ = false;  // two pieces were emitted at once
};

TEST_P(RunInOrderTest, EmitsEveryPieceOnceInOrderOneAtATime) {
  // 5 is one more than the ring holds, and 200 makes its slots be used again many times.
  for (const std::size_t count : {0, 1, 5, 200}) {
    Run(count);
    EXPECT_EQ(emitted_, FirstOnes(count)) << count << " pieces";
  }
  EXPECT_FALSE(overlapped_);
}

TEST_P(RunInOrderTest, AFailedMakingIsThrownAtItsTurnAfterThePiecesBeforeIt) {
  EXPECT_THROW(
      {
        try {
          Run(200, 38);
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "making 38");
          // Rethrown so that EXPECT_THROW still sees the exception after its text is checked.
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(emitted_, FirstOnes(38));
}

TEST_P(RunInOrderTest, AFailedEmittingStopsTheWork) {
  EXPECT_THROW(Run(200, SIZE_MAX, 17), std::runtime_error);
  // Piece 17 throws before it is recorded, leaving 0 to 16.
  EXPECT_EQ(emitted_, FirstOnes(17));
}

TEST_P(RunInOrderTest, AFailedFillingStopsTheWork) {
  std::size_t next = 0;
  std::atomic<std::size_t> emitted{0};
  const std::function<bool(Piece&)> fill = [&](Piece& piece) {
    if (next == 60) {
      throw std::runtime_error("filling");
    }
    piece.number = next++;
    return true;
  };
  const std::function<void(Piece&)> make = [](Piece&) {};
  const std::function<void(Piece&)> emit = [&](Piece&) { ++emitted; };
  EXPECT_THROW(RunInOrder<Piece>(GetParam().workers, fill, make, emit, 4, GetParam().emitOn),
               std::runtime_error);
  // Only an upper bound: pieces 0 to 59 were filled, but the test doesn't require that all were
  // emitted before the failure.
  EXPECT_LE(emitted.load(), 60U);
}

INSTANTIATE_TEST_SUITE_P(Modes, RunInOrderTest,
                         testing::Values(Mode{0, EmitOn::kCaller}, Mode{3, EmitOn::kCaller},
                                         Mode{1, EmitOn::kWorkers}, Mode{2, EmitOn::kWorkers},
                                         Mode{4, EmitOn::kWorkers}),
                         ModeName);

}  // namespace
}  // namespace quorvel::cli
