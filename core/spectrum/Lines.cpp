/*
 * Hands out lines in a fixed order: one given back, then copies queued by looking ahead, then the
 * reader's own. A single slot backs the first two, so just one line can be given back at a time.
 */
#include "spectrum/Lines.h"

#include <utility>

namespace quorvel::spectrum {

Lines::Lines(std::FILE* file, std::string name, LineReader::Start start)
    : reader_(file, std::move(name), LineReader::Ends::kAnyEnd, LineReader::Long::kInPieces,
              start) {}

Lines::Lines(std::string_view bytes, std::string name, LineReader::Start start)
    : reader_(bytes, std::move(name), LineReader::Ends::kAnyEnd, LineReader::Long::kInPieces,
              start) {}

bool Lines::ReadFromFile(Line& line) {
  if (!reader_.Next(line)) {
    return false;
  }
  if (line.number == 1 && !line.continued && line.text.substr(0, 3) == "\xEF\xBB\xBF") {
    line.text.remove_prefix(3);
  }
  return true;
}

bool Lines::ReadOne(Line& line) {
  if (!ahead_.empty()) {
    last_ = std::move(ahead_.front());
    ahead_.pop_front();
    line = LineOf(last_);
    return true;
  }
  return ReadFromFile(line);
}

bool Lines::Next(Line& line) {
  if (givenBack_) {
    givenBack_ = false;
    line = LineOf(last_);
    return true;
  }
  return ReadOne(line);
}

void Lines::GiveBack(const Line& line) {
  // A line served from `last_` already views its text, so only one straight from the reader is
  // copied.
  if (line.text.data() != last_.text.data()) {
    last_ = HeldOf(line);
  }
  givenBack_ = true;
}

std::vector<std::string_view> Lines::LookAhead(std::size_t count) {
  Line line;
  while (ahead_.size() < count && ReadFromFile(line)) {
    ahead_.push_back(HeldOf(line));
    if (line.text.find('\0') != std::string_view::npos && binaryLine_ == 0) {
      binaryLine_ = line.number;
    }
  }
  std::vector<std::string_view> texts;
  // A deque's push_back leaves its elements in place, so views from an earlier call survive;
  // reading a line moves its string out and ends its view.
  for (const Held& held : ahead_) {
    texts.emplace_back(held.text);
  }
  return texts;
}

}  // namespace quorvel::spectrum
