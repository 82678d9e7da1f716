#include "io/LargeArray.h"

#include <sys/mman.h>

#include <cstdlib>

namespace quorvel {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kHugePage) {
    return ::operator new(bytes);
  }
  void* memory = std::aligned_alloc(kHugePage, Rounded(bytes));
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  // Only advice: where the system has no huge pages to give, small ones serve.
  ::madvise(memory, Rounded(bytes), MADV_HUGEPAGE);
  return memory;
}

void FreeLarge(void* memory, std::size_t bytes) {
  if (bytes < kHugePage) {
    ::operator delete(memory);
  } else {
    std::free(memory);  // NOLINT(cppcoreguidelines-no-malloc): from aligned_alloc
  }
}

}  // namespace quorvel
