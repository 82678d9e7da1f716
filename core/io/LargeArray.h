#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace quorvel {

// Memory for large arrays in huge pages where the system has them. Every page of memory
// is mapped in by a page fault when it is first written; a result list of ten million
// rows fills 20,000 small pages but only 40 huge ones, and on a virtual machine a fault
// can cost more than making a thousand rows. Small arrays come from the usual heap.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* memory, std::size_t bytes);

template <typename T>
struct LargeArrayAllocator {
  using value_type = T;

  LargeArrayAllocator() = default;
  template <typename U>
  explicit LargeArrayAllocator(const LargeArrayAllocator<U>& /*other*/) {}

  T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
  // Elements made without a value are left as the memory holds them, not zeroed: every
  // such array here is written in full before it is read, and zeroing would write (and
  // map) each page once more.
  template <typename U>
  void construct(U* element) noexcept {
    ::new (static_cast<void*>(element)) U;
  }
  template <typename U, typename... Args>
  void construct(U* element, Args&&... args) {
    ::new (static_cast<void*>(element)) U(std::forward<Args>(args)...);
  }
  void deallocate(T* memory, std::size_t n) { FreeLarge(memory, n * sizeof(T)); }

  friend bool operator==(const LargeArrayAllocator& /*a*/, const LargeArrayAllocator& /*b*/) {
    return true;
  }
};

template <typename T>
using LargeVector = std::vector<T, LargeArrayAllocator<T>>;

}  // namespace quorvel
