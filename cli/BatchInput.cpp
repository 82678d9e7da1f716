#include "BatchInput.h"

#include <stdio.h>

#include <cstdlib>
#include <string_view>
#include <utility>

#include "Errors.h"

namespace quorvel::cli {

BatchInput::BatchInput(std::FILE* file, bool skipHeader) : file_(file), skipHeader_(skipHeader) {}

BatchInput::~BatchInput() {
  std::free(buffer_);  // NOLINT(cppcoreguidelines-no-malloc): getline's buffer
}

bool BatchInput::Next(BatchLine& line) {
  for (;;) {
    const ssize_t read = ::getline(&buffer_, &capacity_, file_);
    if (read < 0) {
      if (std::ferror(file_) != 0) {
        throw Error("Stream read error");
      }
      return false;
    }
    ++number_;
    std::string_view text(buffer_, static_cast<std::size_t>(read));
    if (!text.empty() && text.back() == '\n') {
      text.remove_suffix(1);
    }
    if (!text.empty() && text.back() == '\r') {
      text.remove_suffix(1);
    }
    if (std::exchange(skipHeader_, false)) {
      continue;
    }
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos || text[0] == '#') {
      continue;
    }
    line = BatchLine{number_, {}, {}, {}};
    std::size_t split = text.find('\t');
    std::size_t rest = split + 1;
    if (split == std::string_view::npos) {
      split = text.find(' ', first);
      rest = split == std::string_view::npos ? split : text.find_first_not_of(' ', split);
    }
    if (split == std::string_view::npos || rest == std::string_view::npos) {
      line.problem = "expected m* and M+ separated by a TAB or blanks";
      return true;
    }
    line.mstar = std::string(text.substr(0, split));
    line.mion = std::string(text.substr(rest));
    return true;
  }
}

}  // namespace quorvel::cli
