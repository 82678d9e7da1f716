#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace quorvel::cli {

// Bytes of output in the making. Unlike a string it does not clear the room it gains,
// so that rows are written straight into it.
class TextBuffer {
 public:
  // Room for at least `size` more bytes, to be counted in by Used().
  char* Room(std::size_t size);
  void Used(std::size_t size) { size_ += size; }
  void Append(std::string_view bytes);
  std::string_view View() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  void Clear() { size_ = 0; }
  // Keeps the first `size` bytes (no more than it holds).
  void Shorten(std::size_t size) { size_ = size < size_ ? size : size_; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace quorvel::cli
