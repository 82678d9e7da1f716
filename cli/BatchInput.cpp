/*
 * Turns raw lines into calculations, passing over those that hold none. A line that cannot be
 * split still returns true, with its problem set, so that a caller can report it by number and
 * read on.
 */
#include "BatchInput.h"

#include <string_view>
#include <utility>

#include "Errors.h"

namespace quorvel::cli {

BatchInput::BatchInput(std::FILE* file, std::string name, bool skipHeader, bool mionOptional)
    : reader_(file, std::move(name)), skipHeader_(skipHeader), mionOptional_(mionOptional) {}

bool BatchInput::Next(BatchLine& line) {
  LineReader::Line read;
  while (reader_.Next(read)) {
    const std::string_view text = read.text;
    // The first line read clears the flag whatever it holds, even if blank or too long.
    if (std::exchange(skipHeader_, false)) {
      continue;
    }
    if (read.tooLong) {
      line = BatchLine{read.number, {}, {}, {}};
      line.problem =
          "the line is longer than " + std::to_string(LineReader::kLongestLine) + " bytes";
      return true;
    }
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos || text[0] == '#') {
      continue;
    }
    line = BatchLine{read.number, {}, {}, {}};
    std::size_t split = text.find('\t');
    // Wraps to 0 when there is no TAB; the branch below then sets it anew.
    std::size_t rest = split + 1;
    if (split == std::string_view::npos) {
      split = text.find(' ', first);
      // In "356,58   1.386" split is 6 and rest 9; with only blanks after the first text, rest is
      // npos.
      rest = split == std::string_view::npos ? split : text.find_first_not_of(' ', split);
    }
    if (mionOptional_ && split == std::string_view::npos) {
      line.mstar = std::string(text.substr(0, text.find_last_not_of(" \t") + 1));
      return true;
    }
    if (split == std::string_view::npos || rest == std::string_view::npos) {
      line.problem = "expected m* and M+ separated by a TAB or blanks";
      return true;
    }
    line.mstar = std::string(text.substr(0, split));
    line.mion = std::string(text.substr(rest));
    return true;
  }
  return false;
}

}  // namespace quorvel::cli
