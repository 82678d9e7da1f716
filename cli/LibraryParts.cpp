#include "LibraryParts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "Pipeline.h"
#include "spectrum/Msp.h"

namespace quorvel::cli {
namespace {

using spectrum::SpectrumReader;

// The parts of a library: about kPartBytes each, cut where a record starts
// (spectrum::LastRecordStart), read from the file kReadStep at a time.
constexpr std::size_t kPartBytes = std::size_t{256} << 10;
constexpr std::size_t kReadStep = std::size_t{256} << 10;
// A part that would grow beyond this before a record starts (a huge record, or no "Name:"
// lines) ends the reading in parts: the rest is read in one pass, which bounds what a
// huge spectrum costs.
constexpr std::size_t kLongestPart = std::size_t{4} << 20;
constexpr std::size_t kMostPartWorkers = 4;

}  // namespace

std::size_t PartWorkers() {
  return std::min(WorkerCount(), kMostPartWorkers);
}

bool WorthParts(std::FILE* file, const std::string& path) {
  struct stat status {};
  if (WorkerCount() < 2 || fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::size_t>(status.st_size) < 4 * kPartBytes) {
    return false;
  }
  bool library = false;
  {
    SpectrumReader reader(file, path);
    spectrum::Spectrum first;
    spectrum::DataKind kind = spectrum::DataKind::kUnsaid;
    reader.NextUnfinished(first, kind);
    library = reader.RecordsStandAlone();
  }
  std::rewind(file);
  return library;
}

LibraryParts::LibraryParts(std::FILE* file, std::string path)
    : file_(file), path_(std::move(path)), shown_(spectrum::ShownFileName(path_)) {}

bool LibraryParts::Fill(LibraryPart& part) {
  {
    const std::lock_guard lock(mutex_);
    if (stopAt_ != std::string::npos) {
      return false;
    }
  }
  if (atEnd_ && carried_.empty()) {
    return false;
  }
  part.bytes.Clear();
  part.bytes.Append(carried_);
  carried_.clear();
  std::size_t cut = std::string_view::npos;
  for (std::size_t wanted = kPartBytes;; wanted += kReadStep) {
    while (!atEnd_ && part.bytes.size() < wanted) {
      errno = 0;
      const std::size_t read = std::fread(part.bytes.Room(kReadStep), 1, kReadStep, file_);
      part.bytes.Used(read);
      if (read < kReadStep && std::ferror(file_) != 0) {
        ThrowReadError(shown_, errno);
      }
      atEnd_ = read < kReadStep && std::feof(file_) != 0;
    }
    if (atEnd_) {
      break;
    }
    cut = spectrum::LastRecordStart(part.bytes.View());
    if (cut != std::string_view::npos || part.bytes.size() >= kLongestPart) {
      break;
    }
  }
  part.sequence = starts_.size();
  part.start = next_;
  starts_.push_back(next_);
  if (!atEnd_ && cut == std::string_view::npos) {
    const std::lock_guard lock(mutex_);
    stopAt_ = std::min(stopAt_, part.sequence);
    return false;
  }
  if (!atEnd_) {
    carried_.assign(part.bytes.View().substr(cut));
    part.bytes.Shorten(cut);
  }
  part.last = atEnd_;
  const std::size_t lines = CountLineEnds(part.bytes.View());
  if (part.sequence == 0 && !part.last && lines < SpectrumReader::kLinesToTell) {
    // The format would be told from fewer lines than the whole file's reader sees.
    const std::lock_guard lock(mutex_);
    stopAt_ = 0;
    return false;
  }
  next_.lines += lines;
  next_.offset += part.bytes.size();
  return true;
}

void LibraryParts::Read(LibraryPart& part, const std::function<void(SpectrumReader&)>& read) const {
  part.skipped = false;
  part.whole = false;
  part.error = nullptr;
  try {
    SpectrumReader reader(
        part.bytes.View(), path_,
        part.sequence == 0 ? SpectrumReader::Part::kFirst : SpectrumReader::Part::kLater,
        {part.start.lines, part.start.offset, 0});
    read(reader);
    part.met = reader.Met();
    part.refused = reader.Refused();
    // A record that ran on to the part's end without a peak might have gone on in the
    // next; the first part must have been told an MSP library, and hold a record.
    part.whole = (part.last || !reader.OpenAtEnd()) &&
                 (part.sequence != 0 || (reader.RecordsStandAlone() && part.met != 0));
  } catch (...) {
    part.error = std::current_exception();
  }
}

bool LibraryParts::Number(LibraryPart& part, std::size_t& base, bool& any) {
  base = 0;
  any = false;
  {
    std::unique_lock lock(mutex_);
    numberedOne_.wait(lock, [&] { return numbered_ == part.sequence; });
    if (part.sequence >= stopAt_) {
      part.skipped = true;
    } else if (part.error || !part.whole) {
      stopAt_ = part.sequence;
      part.skipped = true;
    } else {
      base = spectraBefore_;
      any = anyBefore_;
      spectraBefore_ += part.met;
      anyBefore_ = anyBefore_ || part.met > part.refused;
    }
    ++numbered_;
    numberedOne_.notify_all();
  }
  if (part.error) {
    std::rethrow_exception(part.error);
  }
  return !part.skipped;
}

LibraryParts::Rest LibraryParts::After() const {
  if (stopAt_ == std::string::npos) {
    return {};
  }
  return {true, {starts_[stopAt_], spectraBefore_}};
}

SpectrumReader ReaderOfRest(std::FILE* file, const std::string& path,
                            const LibraryParts::Rest& rest) {
  if (rest.start.at.offset == 0) {
    std::rewind(file);
    return SpectrumReader(file, path);
  }
  if (fseeko(file, static_cast<off_t>(rest.start.at.offset), SEEK_SET) != 0) {
    ThrowReadError(spectrum::ShownFileName(path), errno);
  }
  return SpectrumReader(file, path, SpectrumReader::Part::kLater, rest.start);
}

}  // namespace quorvel::cli
