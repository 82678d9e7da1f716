#include "PeaksRun.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "LibraryParts.h"
#include "PeakText.h"
#include "Pipeline.h"
#include "io/InputFile.h"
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
// read; a worker finishes the spectra, makes their text and passes it on. The memory
// grows with the stretches in flight, each of which may hold a spectrum of kMaxPoints:
// two of them, one being read while the other is finished and written; the one reading
// thread sets the pace anyway, and a third stretch would hold a third huge spectrum while
// the output is slow to take it.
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

// The text a worker makes of a part as it reads it, where there are cores enough for the
// workers to make it side by side; the rest is made as the part is written, so that what
// a part holds stays bounded whatever its spectra's titles. Text made ahead waits in
// memory, while text made as it is written is made by one worker at a time, into one
// buffer that stays in the core's cache: on up to three cores, where the writing shares
// them with the reading anyway, all of the text is made so.
constexpr std::size_t kPartText = std::size_t{8} << 20;
constexpr std::size_t kFewestCoresForTextAhead = 4;
// The stretches a part keeps the room of.
constexpr std::size_t kKeptStretches = 16;

struct Part : LibraryPart {
  std::vector<PeakStretch> stretches;
  std::size_t used = 0;  // stretches read into
};

// Reads the library in parts, side by side, and writes them in order, until its end or
// until a part cannot be read on its own; returns where the rest starts.
LibraryParts::Rest ReadInParts(std::FILE* file, const std::string& path, Format format,
                               Written& written) {
  LibraryParts parts(file, path);
  const std::function<bool(Part&)> fill = [&](Part& part) { return parts.Fill(part); };
  const std::size_t workers = PartWorkers();
  const std::size_t partText = workers >= kFewestCoresForTextAhead ? kPartText : 0;
  // Numbers the part, in order with the others, and its spectra with it; the text is made
  // only once the part is numbered. False where it is not written.
  const auto number = [&](Part& part) {
    std::size_t base = 0;
    bool any = false;
    if (!parts.Number(part, base, any)) {
      return false;
    }
    for (std::size_t i = 0; i < part.used; ++i) {
      PeakStretch& stretch = part.stretches[i];
      for (std::size_t j = 0; j < stretch.count; ++j) {
        stretch.spectra[j].index += base;
      }
      stretch.first = !any;
      any = any || stretch.count != 0;
    }
    return true;
  };

  const std::function<void(Part&)> make = [&](Part& part) {
    part.used = 0;
    parts.Read(part, [&part](SpectrumReader& reader) {
      for (;; ++part.used) {
        if (part.used == part.stretches.size()) {
          part.stretches.emplace_back();
        }
        if (!ReadStretch(reader, part.stretches[part.used], Finishing::kAsRead)) {
          break;
        }
      }
    });
    // Where the workers make text ahead, they number the part first; otherwise it is
    // numbered as it comes to be written, so that no worker waits for the part before
    // its own to be read.
    if (partText == 0 || !number(part)) {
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
    if ((partText == 0 && !number(part)) || part.skipped) {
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
  return parts.After();
}

}  // namespace

int RunPeaks(const Options& options) {
  const Format format = options.format;
  const std::string& path = options.spectrumFile;
  const InputFile file(path, spectrum::ShownFileName(path));
  WritePeaksStart(format);
  Written written;
  LibraryParts::Rest rest{true, {}};
  if (WorthParts(file.get(), path)) {
    rest = ReadInParts(file.get(), path, format, written);
  }
  if (rest.needed) {
    SpectrumReader reader = ReaderOfRest(file.get(), path, rest);
    ReadInStretches(reader, format, written);
  }
  WritePeaksEnd(format, written.any);
  return written.refused == 0 ? 0 : 1;
}

}  // namespace quorvel::cli
