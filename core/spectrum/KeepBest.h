#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace quorvel::spectrum {

// Offers `item` to `heap`, which keeps the `count` best items offered so far: a heap with
// the weakest on top, `weaker(a, b)` saying a ranks before b (so that sort_heap leaves the
// best first). An item no better than the weakest of a full heap is not kept.
template <typename T, typename Weaker>
void KeepBest(std::vector<T>& heap, T&& item, std::size_t count, const Weaker& weaker) {
  if (heap.size() == count && !weaker(item, heap.front())) {
    return;
  }
  heap.push_back(std::forward<T>(item));
  std::push_heap(heap.begin(), heap.end(), weaker);
  if (heap.size() > count) {
    std::pop_heap(heap.begin(), heap.end(), weaker);
    heap.pop_back();
  }
}

}  // namespace quorvel::spectrum
