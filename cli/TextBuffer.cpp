/*
 * Grows the heap block behind output that is written in place, with Append as Room, a copy and
 * Used in turn.
 */
#include "TextBuffer.h"

#include <algorithm>
#include <cstring>

namespace quorvel::cli {

char* TextBuffer::Room(std::size_t size) {
  if (capacity_ - size_ < size) {
    // At least doubling keeps the copying of many small appends linear overall; pointers from
    // earlier Room() calls end here.
    const std::size_t capacity = std::max(size_ + size, 2 * capacity_);
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ != 0) {
      std::memcpy(data.get(), data_.get(), size_);
    }
    data_ = std::move(data);
    capacity_ = capacity;
  }
  return data_.get() + size_;
}

void TextBuffer::Append(std::string_view bytes) {
  if (bytes.empty()) {
    return;  // an empty view may hold no address at all
  }
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  Used(bytes.size());
}

}  // namespace quorvel::cli
