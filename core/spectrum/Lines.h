#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "io/LineReader.h"

namespace quorvel::spectrum {

// The lines of a spectrum file (LF, CR LF or CR ends) for the format readers: a line can
// be given back to be read again, and the first lines can be looked at before any is
// read, to tell the format. A line longer than LineReader::kLongestLine comes in pieces
// (see LineReader), and a UTF-8 byte-order mark before the first line is skipped.
class Lines {
 public:
  using Line = LineReader::Line;

  Lines(std::FILE* file, std::string name, LineReader::Start start = {});
  // The lines of `bytes`, a stretch of a file read into memory that starts at a line's
  // start, numbered and placed as in the file (see LineReader::Start).
  Lines(std::string_view bytes, std::string name, LineReader::Start start);

  // The next line; false at the end. Throws Error when the file cannot be read.
  bool Next(Line& line);
  // The line last read, `line` as Next gave it, is read again by the next call of Next.
  void GiveBack(const Line& line);
  // Up to `count` of the lines still to read, without reading them: views of copies
  // that stay until those lines are read.
  std::vector<std::string_view> LookAhead(std::size_t count);
  // Whether any of the lines looked ahead held a NUL byte.
  bool SawBinary() const { return binaryLine_ != 0; }
  // The first of them that did, 0 for none.
  std::size_t BinaryLine() const { return binaryLine_; }
  // What a reader took itself from Unread(): bytes, and the whole lines they hold.
  struct Taken {
    std::size_t bytes = 0;
    std::size_t lines = 0;
  };
  // LineReader's Unread and Took, for the lines after those looked ahead or given back
  // (Unread is empty while any of those is still to read).
  std::string_view Unread() const noexcept {
    return ahead_.empty() && !givenBack_ ? reader_.Unread() : std::string_view();
  }
  void Took(Taken taken) noexcept { reader_.Took(taken.bytes, taken.lines); }
  // For a reader taking lines from Unread(): where the next line starts after the line
  // end at `p` (LF, CR LF or a lone CR), or nullptr where the bytes held up to `end` do
  // not tell (a CR is the last of them).
  static const char* AfterEnd(const char* p, const char* end) noexcept {
    if (*p == '\r') {
      if (p + 1 == end) {
        return nullptr;
      }
      if (p[1] == '\n') {
        ++p;
      }
    }
    return p + 1;
  }

 private:
  struct Held {
    std::string text;
    std::size_t number = 0;
    bool tooLong = false;
    bool continued = false;
    bool goesOn = false;
    std::uint64_t offset = 0;
  };
  static Line LineOf(const Held& held) {
    return Line{held.text, held.number, held.tooLong, held.continued, held.goesOn, held.offset};
  }
  static Held HeldOf(const Line& line) {
    return Held{std::string(line.text), line.number, line.tooLong,
                line.continued,         line.goesOn, line.offset};
  }
  bool ReadOne(Line& line);
  // LineReader's Next, the byte-order mark taken off the first line.
  bool ReadFromFile(Line& line);

  LineReader reader_;
  std::deque<Held> ahead_;
  Held last_;  // a copy of the line last read, once given back
  bool givenBack_ = false;
  std::size_t binaryLine_ = 0;
};

}  // namespace quorvel::spectrum
