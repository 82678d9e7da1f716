#include "io/LineReader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Errors.h"

namespace quorvel {
namespace {

// Bytes asked of the stream at a time.
constexpr std::size_t kReadSize = std::size_t{64} << 10;

}  // namespace

void ThrowReadError(const std::string& name, int code) {
  throw Error("Cannot read " + name + ": " +
              (code != 0 ? std::strerror(code) : "Input/output error"));
}

std::size_t CountLineEnds(std::string_view bytes) noexcept {
  // Every LF and every CR count, less the CRs that a LF follows: a CR LF is one end.
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  std::size_t count = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time into byte-wide counters, summed before they can overflow;
  // each block looks at the byte after it for the LF of a CR at its end.
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i zero = _mm_setzero_si128();
  while (end - p > 16) {
    const auto blocks = std::min<std::ptrdiff_t>(255, (end - p - 1) / 16);
    __m128i ends = zero;
    __m128i pairs = zero;
    for (std::ptrdiff_t i = 0; i < blocks; ++i, p += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      const __m128i cr = _mm_cmpeq_epi8(block, carriageReturn);
      ends = _mm_sub_epi8(ends, _mm_or_si128(cr, _mm_cmpeq_epi8(block, lineFeed)));
      pairs = _mm_sub_epi8(pairs, _mm_and_si128(cr, _mm_cmpeq_epi8(after, lineFeed)));
    }
    const __m128i sums = _mm_sub_epi64(_mm_sad_epu8(ends, zero), _mm_sad_epu8(pairs, zero));
    count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; p != end; ++p) {
    if (*p == '\n' || *p == '\r') {
      ++count;
    }
    if (*p == '\r' && p + 1 != end && p[1] == '\n') {
      --count;
    }
  }
  return count;
}

LineReader::LineReader(std::FILE* file, std::string name, Ends ends, Long longLines, Start start)
    : file_(file),
      name_(std::move(name)),
      ends_(ends),
      long_(longLines),
      buffer_(kLongestLine + 1 + kReadSize),
      data_(buffer_.data()),
      base_(start.offset),
      number_(start.lines) {}

LineReader::LineReader(std::string_view bytes, std::string name, Ends ends, Long longLines,
                       Start start)
    : file_(nullptr),
      name_(std::move(name)),
      ends_(ends),
      long_(longLines),
      data_(bytes.data()),
      base_(start.offset),
      end_(bytes.size()),
      number_(start.lines),
      atEnd_(true) {}

bool LineReader::Fill() {
  if (atEnd_) {
    return false;
  }
  if (begin_ == end_) {
    base_ += end_;
    begin_ = end_ = 0;
  } else if (buffer_.size() - end_ < kReadSize) {
    std::memmove(buffer_.data(), data_ + begin_, end_ - begin_);
    base_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  errno = 0;
  const std::size_t read = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  end_ += read;
  if (read == 0) {
    if (std::ferror(file_) != 0) {
      ThrowReadError(name_, errno);
    }
    atEnd_ = true;
    return false;
  }
  return true;
}

const char* LineReader::FindEnd() const noexcept {
  const char* begin = data_ + begin_;
  const std::size_t size = end_ - begin_;
  if (ends_ == Ends::kLineFeed) {
    return static_cast<const char*>(std::memchr(begin, '\n', size));
  }
  const char* p = begin;
  const char* const end = begin + size;
#if defined(__SSE2__)
  // Both ends looked for in one pass, sixteen bytes at a time: most lines of a spectrum
  // file are short, and two searches would each cost a call.
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn))));
    if (mask != 0) {
      return p + std::countr_zero(mask);
    }
  }
#endif
  for (; p != end; ++p) {
    if (*p == '\n' || *p == '\r') {
      return p;
    }
  }
  return nullptr;
}

bool LineReader::Next(Line& line) {
  if (skipLineFeed_) {
    if (begin_ == end_) {
      Fill();
    }
    if (begin_ != end_ && data_[begin_] == '\n') {
      ++begin_;
    }
    skipLineFeed_ = false;
  }
  // A line is held whole up to kLongestLine bytes and the CR of its CR LF.
  constexpr std::size_t kHeld = kLongestLine + 1;
  const char* end = FindEnd();
  while (end == nullptr && end_ - begin_ <= kHeld && Fill()) {
    end = FindEnd();
  }
  const bool continued = std::exchange(inPiece_, false);
  const bool overlong = end == nullptr
                            ? end_ - begin_ > kHeld
                            : static_cast<std::size_t>(end - (data_ + begin_)) > kLongestLine;
  if (overlong && long_ == Long::kInPieces) {
    // A piece up to the last separator of the first kLongestLine bytes.
    const char* first = data_ + begin_;
    const char* last = first + kLongestLine;
    while (last != first && last[-1] != ' ' && last[-1] != '\t' && last[-1] != ',' &&
           last[-1] != ';') {
      --last;
    }
    if (last != first) {
      begin_ += static_cast<std::size_t>(last - first);
      inPiece_ = true;
      line = Line{std::string_view(first, static_cast<std::size_t>(last - first)),
                  continued ? number_ : ++number_,
                  false,
                  continued,
                  true,
                  base_ + static_cast<std::uint64_t>(first - data_)};
      return true;
    }
  }
  bool tooLong = false;
  if (end == nullptr && end_ - begin_ > kHeld) {
    // Read through to the line's end, keeping nothing of it.
    tooLong = true;
    begin_ = end_;
    while (end == nullptr && Fill()) {
      end = FindEnd();
      if (end == nullptr) {
        begin_ = end_;
      }
    }
  }
  if (end == nullptr && begin_ == end_ && !tooLong) {
    return false;  // the input ended with its last line's end
  }
  const char* first = data_ + begin_;
  const char* last = end != nullptr ? end : data_ + end_;
  std::string_view text(first, static_cast<std::size_t>(last - first));
  const std::uint64_t offset = base_ + static_cast<std::uint64_t>(first - data_);
  begin_ = end != nullptr ? static_cast<std::size_t>(end - data_) + 1 : end_;
  if (end != nullptr && *end == '\r') {
    // The LF of a CR LF is taken at once where it is held, so that the bytes after it are
    // ready for Unread.
    if (begin_ != end_) {
      begin_ += data_[begin_] == '\n' ? 1 : 0;
    } else {
      skipLineFeed_ = true;
    }
  } else if (end != nullptr && ends_ == Ends::kLineFeed && !text.empty() && text.back() == '\r') {
    text.remove_suffix(1);
  }
  const std::size_t number = continued ? number_ : ++number_;
  if (tooLong || text.size() > kLongestLine) {
    line = Line{{}, number, true, continued, false, offset};
  } else {
    line = Line{text, number, false, continued, false, offset};
  }
  return true;
}

}  // namespace quorvel
