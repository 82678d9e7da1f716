/*
 * Gathers records in one buffer that goes to the block writer when the next would not fit. Begin
 * makes room, the caller fills it, and End adds the line end and counts it. Destruction flushes
 * nothing, so writing ends with Flush.
 */
#include "io/RecordWriter.h"

#include <cstring>
#include <utility>

namespace quorvel {

RecordWriter::RecordWriter(BlockWriter write) : write_(std::move(write)), buffer_(kBlockSize) {}

void RecordWriter::Add(std::string_view line) {
  char* text = Begin(line.size());
  std::memcpy(text, line.data(), line.size());
  End(line.size());
}

char* RecordWriter::Begin(std::size_t size) {
  const std::size_t needed = size + 2;  // the line end
  if (buffer_.size() - used_ < needed) {
    Flush();
    if (buffer_.size() < needed) {
      buffer_.resize(needed);
    }
  }
  return buffer_.data() + used_;
}

void RecordWriter::End(std::size_t length) {
  char* end = buffer_.data() + used_ + length;
  end[0] = '\r';
  end[1] = '\n';
  used_ += length + 2;
}

void RecordWriter::Flush() {
  if (used_ != 0) {
    // Emptied before the call, so that a block whose write throws is not handed on again.
    const std::size_t size = std::exchange(used_, 0);
    write_(std::string_view(buffer_.data(), size));
  }
}

}  // namespace quorvel
