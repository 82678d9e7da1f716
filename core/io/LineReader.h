#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The line ends (LF, CR LF or a lone CR) in `bytes`, counted as LineReader with
// Ends::kAnyEnd counts lines; a CR that ends `bytes` is counted as one.
std::size_t CountLineEnds(std::string_view bytes) noexcept;

// Where a text read stands in a larger text: after `lines` line ends and `offset` bytes
// of it. Its lines are numbered and placed as in the whole.
struct LineStart {
  std::size_t lines = 0;
  std::uint64_t offset = 0;
};

// Throws Error("Cannot read NAME: reason") for a stream that could not be read, the
// reason told by `code` (an errno value; 0 for an unknown one).
[[noreturn]] void ThrowReadError(const std::string& name, int code);

// Reads text a line at a time from a stream, in memory that does not grow with the
// input: a line of any length costs at most kLongestLine bytes and a read buffer. A
// line longer than that is read through to its end and handed out as `tooLong`, with
// no text, so that the caller can report it by its number and go on; or, with
// `Long::kInPieces`, handed out in pieces of at most kLongestLine bytes, each cut after
// a blank, TAB, "," or ";" so that no number is split, the last piece ending the line
// (a stretch of more than kLongestLine bytes with no such byte is then `tooLong`).
//   "356.58\t386\r\n58.5 100\n"   -> "356.58\t386" (line 1), "58.5 100" (line 2)
//   "a\rb\r\nc" with kAnyEnd      -> "a", "b", "c" (a missing last line end is fine)
//   70,000 x "1" then "\n2\n"      -> line 1 tooLong, then "2" (line 2)
//   40,000 x "1 " with kInPieces  -> "1 1 ... 1 " (line 1, goesOn), "1 ... 1 " (line 1,
//                                    continued)
class LineReader {
 public:
  // The longest line handed out whole, its end not counted.
  static constexpr std::size_t kLongestLine = std::size_t{64} << 10;

  enum class Ends {
    kLineFeed,  // LF or CR LF end a line; a CR elsewhere is part of the text
    kAnyEnd,    // LF, CR LF or a lone CR
  };

  enum class Long {
    kTooLong,   // a line longer than kLongestLine is handed out as tooLong
    kInPieces,  // it is handed out in pieces
  };

  struct Line {
    std::string_view text;     // valid until the next call of Next
    std::size_t number = 0;    // from 1
    bool tooLong = false;      // longer than kLongestLine: `text` is empty
    bool continued = false;    // a piece after the first of a long line
    bool goesOn = false;       // a piece that the next one continues
    std::uint64_t offset = 0;  // where its first byte stands, from the reader's start
  };

  // Where the text read stands in a larger text (see LineStart).
  using Start = LineStart;

  // `name` is how messages name the stream ("standard input", a file's path).
  LineReader(std::FILE* file, std::string name, Ends ends = Ends::kLineFeed,
             Long longLines = Long::kTooLong, Start start = {});
  // Reads `bytes`, which stay in place while the reader reads them: a stretch of a file
  // read into memory. No line it hands out is copied.
  LineReader(std::string_view bytes, std::string name, Ends ends, Long longLines, Start start);

  // The next line; false at the end of the input. Throws Error("Cannot read NAME:
  // reason") when the stream cannot be read (a directory among them).
  bool Next(Line& line);

  // The bytes read from the stream but not yet handed out as lines, for a caller that
  // reads a run of plain lines from them itself and then says with Took how far it
  // came. Empty where the next line's start is not settled (after a lone CR held as the
  // buffer's last byte) or where the unread bytes go on a line handed out in part.
  std::string_view Unread() const noexcept {
    return skipLineFeed_ || inPiece_ ? std::string_view()
                                     : std::string_view(data_ + begin_, end_ - begin_);
  }
  // The first `bytes` of Unread() were read as `lines` whole lines, ends included.
  void Took(std::size_t bytes, std::size_t lines) noexcept {
    begin_ += bytes;
    number_ += lines;
  }

 private:
  // Reads more input after the unread bytes; false at the end of the input.
  bool Fill();
  // The end of the line that starts at begin_, or nullptr if the buffer holds none.
  const char* FindEnd() const noexcept;

  std::FILE* file_;
  std::string name_;
  Ends ends_;
  Long long_;
  std::vector<char> buffer_;    // the bytes read from `file_`
  const char* data_ = nullptr;  // the bytes held: buffer_'s, or those given
  std::uint64_t base_ = 0;      // where data_[0] stands, from the reader's start
  std::size_t begin_ = 0;       // unread bytes are data_[begin_, end_)
  std::size_t end_ = 0;
  std::size_t number_ = 0;
  bool atEnd_ = false;
  bool skipLineFeed_ = false;  // the last line ended in a CR that a LF may follow
  bool inPiece_ = false;       // the last piece handed out goes on
};

}  // namespace quorvel
