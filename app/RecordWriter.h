#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel {

// Writes lines as tab-delimited records, each line's bytes followed by CR LF, through a
// buffer that is handed to `write` in large blocks: no system call per record.
// `write` stores a whole block or throws.
class RecordWriter {
 public:
  using BlockWriter = std::function<void(std::string_view block)>;
  static constexpr std::size_t kBlockSize = 1 << 20;

  explicit RecordWriter(BlockWriter write) : write_(std::move(write)) { buffer_.reserve(kBlockSize + 256); }

  // Appends one record; `line` is the record's text without its line end.
  void Add(std::string_view line);
  // The buffer to append a record's text to directly, then EndRecord().
  std::string& buffer() { return buffer_; }
  void EndRecord();
  // Hands on whatever is buffered.
  void Flush();

 private:
  BlockWriter write_;
  std::string buffer_;
};

}  // namespace quorvel
