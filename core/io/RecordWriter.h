#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace quorvel {

// Writes lines as tab-delimited records, each line's bytes followed by CR LF, through a
// buffer that is handed to `write` in large blocks: no system call per record.
// `write` stores a whole block or throws; what it has not been handed when an error
// ends the writing is dropped.
class RecordWriter {
 public:
  using BlockWriter = std::function<void(std::string_view block)>;
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  explicit RecordWriter(BlockWriter write);

  // Appends one record; `line` is the record's text without its line end.
  void Add(std::string_view line);
  // Room for a record's text of at most `size` bytes, to be written there and ended by
  // End() with its actual length.
  char* Begin(std::size_t size);
  void End(std::size_t length);
  // Hands on whatever is buffered.
  void Flush();

 private:
  BlockWriter write_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace quorvel
