#include "RecordWriter.h"

namespace quorvel {

void RecordWriter::Add(std::string_view line) {
  buffer_.append(line);
  EndRecord();
}

void RecordWriter::EndRecord() {
  buffer_.append("\r\n");
  if (buffer_.size() >= kBlockSize) {
    Flush();
  }
}

void RecordWriter::Flush() {
  if (!buffer_.empty()) {
    write_(buffer_);
    buffer_.clear();
  }
}

}  // namespace quorvel
