#include "Lines.h"

#include <utility>

namespace quorvel::spectrum {

Lines::Lines(std::FILE* file, std::string name)
    : reader_(file, std::move(name), LineReader::Ends::kAnyEnd) {}

bool Lines::ReadOne(Line& line) {
  if (!ahead_.empty()) {
    last_ = std::move(ahead_.front());
    ahead_.pop_front();
    line = Line{last_.text, last_.number, last_.tooLong};
    return true;
  }
  return reader_.Next(line);
}

bool Lines::Next(Line& line) {
  if (givenBack_) {
    givenBack_ = false;
    line = Line{last_.text, last_.number, last_.tooLong};
    lastLine_ = line;
    return true;
  }
  if (!ReadOne(line)) {
    return false;
  }
  lastLine_ = line;
  return true;
}

void Lines::GiveBack() {
  if (lastLine_.text.data() != last_.text.data()) {
    last_ = Held{std::string(lastLine_.text), lastLine_.number, lastLine_.tooLong};
  }
  givenBack_ = true;
}

std::vector<std::string_view> Lines::LookAhead(std::size_t count) {
  Line line;
  while (ahead_.size() < count && reader_.Next(line)) {
    ahead_.push_back(Held{std::string(line.text), line.number, line.tooLong});
    if (line.text.find('\0') != std::string_view::npos) {
      sawBinary_ = true;
    }
  }
  std::vector<std::string_view> texts;
  for (const Held& held : ahead_) {
    texts.emplace_back(held.text);
  }
  return texts;
}

}  // namespace quorvel::spectrum
