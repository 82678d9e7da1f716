#include "PeaksRun.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "PeakText.h"
#include "Pipeline.h"
#include "TextBuffer.h"
#include "io/InputFile.h"
#include "io/LineReader.h"
#include "spectrum/Msp.h"
#include "spectrum/SpectrumReader.h"

namespace quorvel::cli {
namespace {

using spectrum::SpectrumReader;

// What has been written: whether any spectrum, and the spectra refused.
struct Written {
  bool any = false;
  std::size_t refused = 0;
};

// Reads `reader` to its end a stretch at a time. The reading thread does nothing but
// read; a worker finishes the spectra, makes their text and passes it on. The memory grows with the
// stretches in flight, each of which may hold a spectrum of kMaxPoints: two of them, one being read
// while the other is finished and written; the one reading thread sets the pace anyway, and a third
// stretch would hold a third huge spectrum while the output is slow to take it.
void ReadInStretches(SpectrumReader& reader, Format format, Written& written) {
  constexpr std::size_t kInFlight = 2;
  const std::function<bool(PeakStretch&)> fill = [&](PeakStretch& stretch) {
    stretch.first = !written.any;
    const bool more = ReadStretch(reader, stretch, Finishing::kLater);
    written.any = written.any || stretch.count != 0;
    return more;
  };
  const std::function<void(PeakStretch&)> make = [format](PeakStretch& stretch) {
    FinishStretch(stretch);
    AppendStretchText(format, stretch, kStretchText);
  };
  const std::function<void(PeakStretch&)> emit = [format](PeakStretch& stretch) {
    WriteStretch(format, stretch);
  };
  RunInOrder<PeakStretch>(1, fill, make, emit, kInFlight, EmitOn::kWorkers);
  written.refused += reader.Refused();
}

// The parts of a library read side by side: about kPartBytes each, cut where a record
// starts (spectrum::LastRecordStart), read from the file kReadStep at a time.
constexpr std::size_t kPartBytes = std::size_t{256} << 10;
constexpr std::size_t kReadStep = std::size_t{256} << 10;
// A part that would grow beyond this before a record starts (a huge record, or no "Name:"
// lines) ends the reading in parts: the rest is read one stretch after another, which
// bounds what a huge spectrum costs.
constexpr std::size_t kLongestPart = std::size_t{4} << 20;
// The text a worker makes of a part as it reads it, where there are cores enough for the
// workers to make it side by side; the rest is made as the part is written, so that what
// a part holds stays bounded whatever its spectra's titles. Text made ahead waits in
// memory, while text made as it is written is made by one worker at a time, into one
// buffer that stays in the core's cache: on up to three cores, where the writing shares
// them with the reading anyway, all of the text is made so.
constexpr std::size_t kPartText = std::size_t{8} << 20;
constexpr std::size_t kFewestCoresForTextAhead = 4;
// The workers that read parts: more than a few buy nothing, as writing sets the pace.
constexpr std::size_t kMostPartWorkers = 4;
// The stretches a part keeps the room of.
constexpr std::size_t kKeptStretches = 16;

struct Part {
  TextBuffer bytes;
  std::size_t sequence = 0;
  LineReader::Start start;
  bool last = false;  // ends at the file's end
  std::vector<PeakStretch> stretches;
  std::size_t used = 0;  // stretches read into
  std::size_t met = 0;   // spectra met, refused ones too
  std::size_t refused = 0;
  bool whole = false;  // read on its own: it holds no record cut at its end
  std::exception_ptr error;
  bool skipped = false;  // not written: from here on the file is read as a whole is
};

// Whether the rest of the file is to be read one stretch after another, and from where:
// the start of the first part not read in parts.
struct Resume {
  bool needed = false;
  SpectrumReader::PartStart start;
};

// Whether reading the file in parts may pay: a regular file of several parts, an MSP
// library (told from its first record), and more than one core.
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

// Reads the file in parts, side by side, and writes them in order, until its end or
// until a part cannot be read on its own; `resume` then says where the rest starts.
void ReadInParts(std::FILE* file, const std::string& path, Format format, Written& written,
                 Resume& resume) {
  const std::string shown = spectrum::ShownFileName(path);
  std::mutex mutex;
  std::condition_variable numberedOne;
  std::size_t numbered = 0;                // parts numbered, in order
  std::size_t stopAt = std::string::npos;  // the first part not read in parts
  std::size_t spectraBefore = 0;           // spectra met in the parts numbered
  bool anyBefore = false;                  // spectra read in them
  std::vector<LineReader::Start> starts;   // of the parts cut so far

  // The filler's state: what was read after the last cut, and where it stands.
  std::string carried;
  LineReader::Start next;
  bool atEnd = false;
  const std::function<bool(Part&)> fill = [&](Part& part) {
    {
      const std::lock_guard lock(mutex);
      if (stopAt != std::string::npos) {
        return false;
      }
    }
    if (atEnd && carried.empty()) {
      return false;
    }
    part.bytes.Clear();
    part.bytes.Append(carried);
    carried.clear();
    std::size_t cut = std::string_view::npos;
    for (std::size_t wanted = kPartBytes;; wanted += kReadStep) {
      while (!atEnd && part.bytes.size() < wanted) {
        errno = 0;
        const std::size_t read = std::fread(part.bytes.Room(kReadStep), 1, kReadStep, file);
        part.bytes.Used(read);
        if (read < kReadStep && std::ferror(file) != 0) {
          ThrowReadError(shown, errno);
        }
        atEnd = read < kReadStep && std::feof(file) != 0;
      }
      if (atEnd) {
        break;
      }
      cut = spectrum::LastRecordStart(part.bytes.View());
      if (cut != std::string_view::npos || part.bytes.size() >= kLongestPart) {
        break;
      }
    }
    part.sequence = starts.size();
    part.start = next;
    starts.push_back(next);
    if (!atEnd && cut == std::string_view::npos) {
      const std::lock_guard lock(mutex);
      stopAt = std::min(stopAt, part.sequence);
      return false;
    }
    if (!atEnd) {
      carried.assign(part.bytes.View().substr(cut));
      part.bytes.Shorten(cut);
    }
    part.last = atEnd;
    const std::size_t lines = CountLineEnds(part.bytes.View());
    if (part.sequence == 0 && !part.last && lines < SpectrumReader::kLinesToTell) {
      // The format would be told from fewer lines than the whole file's reader sees.
      const std::lock_guard lock(mutex);
      stopAt = 0;
      return false;
    }
    next.lines += lines;
    next.offset += part.bytes.size();
    return true;
  };

  const std::size_t workers = std::min(WorkerCount(), kMostPartWorkers);
  const std::size_t partText = workers >= kFewestCoresForTextAhead ? kPartText : 0;
  // Numbers the part, in order with the others: its first spectrum's index, and whether
  // one was read before, need the parts before it. A part that cannot be read on its own
  // stops the reading in parts there. The text is made only once the part is numbered.
  const auto number = [&](Part& part) {
    std::size_t base = 0;
    bool any = false;
    {
      std::unique_lock lock(mutex);
      numberedOne.wait(lock, [&] { return numbered == part.sequence; });
      if (part.sequence >= stopAt) {
        part.skipped = true;
      } else if (part.error || !part.whole) {
        stopAt = part.sequence;
        part.skipped = true;
      } else {
        base = spectraBefore;
        any = anyBefore;
        spectraBefore += part.met;
        anyBefore = anyBefore || part.met > part.refused;
      }
      ++numbered;
      numberedOne.notify_all();
    }
    if (part.error) {
      std::rethrow_exception(part.error);
    }
    if (part.skipped) {
      return;
    }
    for (std::size_t i = 0; i < part.used; ++i) {
      PeakStretch& stretch = part.stretches[i];
      for (std::size_t j = 0; j < stretch.count; ++j) {
        stretch.spectra[j].index += base;
      }
      stretch.first = !any;
      any = any || stretch.count != 0;
    }
  };

  const std::function<void(Part&)> make = [&](Part& part) {
    part.used = 0;
    part.skipped = false;
    part.whole = false;
    part.error = nullptr;
    try {
      SpectrumReader reader(
          part.bytes.View(), path,
          part.sequence == 0 ? SpectrumReader::Part::kFirst : SpectrumReader::Part::kLater,
          {part.start.lines, part.start.offset, 0});
      for (;; ++part.used) {
        if (part.used == part.stretches.size()) {
          part.stretches.emplace_back();
        }
        PeakStretch& stretch = part.stretches[part.used];
        if (!ReadStretch(reader, stretch, Finishing::kAsRead)) {
          break;
        }
      }
      part.met = reader.Met();
      part.refused = reader.Refused();
      // A record that ran on to the part's end without a peak might have gone on in the
      // next; the first part must have been told an MSP library, and hold a record.
      part.whole = (part.last || !reader.OpenAtEnd()) &&
                   (part.sequence != 0 || (reader.RecordsStandAlone() && part.met != 0));
    } catch (...) {
      part.error = std::current_exception();
    }
    // Where the workers make text ahead, they number the part first; otherwise it is
    // numbered as it comes to be written, so that no worker waits for the part before
    // its own to be read.
    if (partText == 0) {
      return;
    }
    number(part);
    if (part.skipped) {
      return;
    }
    std::size_t made = 0;
    for (std::size_t i = 0; i < part.used && made < partText; ++i) {
      PeakStretch& stretch = part.stretches[i];
      AppendStretchText(format, stretch, partText - made);
      made += stretch.text.size();
    }
  };

  const std::function<void(Part&)> emit = [&](Part& part) {
    if (partText == 0) {
      number(part);
    }
    if (part.skipped) {
      return;
    }
    for (std::size_t i = 0; i < part.used; ++i) {
      WriteStretch(format, part.stretches[i]);
      written.any = written.any || part.stretches[i].count != 0;
    }
    written.refused += part.refused;
    if (part.stretches.size() > kKeptStretches) {
      part.stretches.resize(kKeptStretches);
    }
  };

  RunInOrder<Part>(workers, fill, make, emit, workers + 2, EmitOn::kWorkers);
  if (stopAt != std::string::npos) {
    resume.needed = true;
    resume.start = {starts[stopAt], spectraBefore};
  }
}

}  // namespace

int RunPeaks(const Options& options) {
  const Format format = options.format;
  const std::string& path = options.spectrumFile;
  const InputFile file(path, spectrum::ShownFileName(path));
  WritePeaksStart(format);
  Written written;
  Resume resume{true, {}};
  if (WorthParts(file.get(), path)) {
    resume = {};
    ReadInParts(file.get(), path, format, written, resume);
  }
  if (resume.needed && resume.start.at.offset == 0) {
    std::rewind(file.get());
    SpectrumReader reader(file.get(), path);
    ReadInStretches(reader, format, written);
  } else if (resume.needed) {
    if (fseeko(file.get(), static_cast<off_t>(resume.start.at.offset), SEEK_SET) != 0) {
      ThrowReadError(spectrum::ShownFileName(path), errno);
    }
    SpectrumReader reader(file.get(), path, SpectrumReader::Part::kLater, resume.start);
    ReadInStretches(reader, format, written);
  }
  WritePeaksEnd(format, written.any);
  return written.refused == 0 ? 0 : 1;
}

}  // namespace quorvel::cli
