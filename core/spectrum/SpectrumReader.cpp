/*
 * Reads spectra one at a time from a file or a block of bytes, after finding the format from the
 * first lines. Both ways of asking for a record go through Read, which has Tell pick a format
 * reader once and then pulls records from it, passing over refused ones. Messages gather in one
 * buffer until TakeMessages empties it, and its size can make an unfinished read pause.
 */
#include "spectrum/SpectrumReader.h"

#include <utility>

#include "io/Text.h"
#include "spectrum/Jcamp.h"
#include "spectrum/Msp.h"
#include "spectrum/Peaks.h"

namespace quorvel::spectrum {
namespace {

// How much of a file's name a message shows.
constexpr std::size_t kShownName = 255;

}  // namespace

std::string ShownFileName(std::string_view name) {
  return Shown(name, kShownName);
}

// Members are initialised in the order of their declaration, so name_ must be declared before
// lines_, which is given it here.
SpectrumReader::SpectrumReader(std::FILE* file, const std::string& name)
    : name_(ShownFileName(name)), lines_(file, name_) {}

SpectrumReader::SpectrumReader(std::string_view bytes, const std::string& name, Part part,
                               PartStart start)
    : name_(ShownFileName(name)),
      lines_(bytes, name_, start.at),
      part_(true),
      before_(start.spectra) {
  StartPart(part);
}

SpectrumReader::SpectrumReader(std::FILE* file, const std::string& name, Part part, PartStart start)
    : name_(ShownFileName(name)),
      lines_(file, name_, start.at),
      part_(true),
      before_(start.spectra) {
  StartPart(part);
}

SpectrumReader::~SpectrumReader() = default;

// A later part skips Tell's look at the first lines and is read as MSP straight away; any other
// part leaves the choice to Tell.
void SpectrumReader::StartPart(Part part) {
  if (part == Part::kLater) {
    told_ = true;
    standAlone_ = true;
    reader_ = std::make_unique<MspReader>(lines_);
  }
}

void SpectrumReader::Say(std::size_t line, std::string_view message) {
  // The size is tested before appending, so the last message may run past the limit; later ones
  // are only counted, for TakeMessages to report.
  if (messages_.size() >= kMessagesKept) {
    ++untold_;
    return;
  }
  messages_ += name_;
  if (line != 0) {
    messages_ += ":" + std::to_string(line);
  }
  messages_ += ": ";
  messages_ += message;
  messages_ += "\n";
}

void SpectrumReader::Tell() {
  if (told_) {
    return;
  }
  // Set before the outcome is known, so a file that fits no format is judged and reported once;
  // reader_ then stays null, which Read takes as the end.
  told_ = true;
  const std::vector<std::string_view> ahead = lines_.LookAhead(kLinesToTell);
  if (lines_.SawBinary()) {
    Say(lines_.BinaryLine(), "not a spectrum file: it holds binary data");
    return;
  }
  // The first line that is neither blank nor a comment.
  std::size_t first = 0;
  while (first < ahead.size()) {
    const std::string_view line = Trimmed(ahead[first]);
    // A single # opens a comment, but ## opens a JCAMP-DX label and must not be skipped.
    const bool comment =
        line.substr(0, 2) == "$$" || (line.substr(0, 1) == "#" && line.substr(0, 2) != "##");
    if (!line.empty() && !comment) {
      break;
    }
    ++first;
  }
  toldLine_ = first + 1;
  if (first == ahead.size()) {
    Say(1, "the file holds no spectrum");
    return;
  }
  const std::string_view start = Trimmed(ahead[first]);
  if (start.substr(0, 2) == "##") {
    reader_ = std::make_unique<JcampReader>(lines_);
    return;
  }
  // Every line looked at is searched, not just the first, and before the number test, as an MSP
  // record also holds rows of numbers.
  for (std::size_t i = first; i < ahead.size(); ++i) {
    std::string_view value;
    KeyRoom room;
    // A field that names or counts a record; a "Formula:" line in prose makes none.
    const MspField field = MspKeyOf(MspKey(ahead[i], value, room));
    if (field == MspField::kName || field == MspField::kOtherName ||
        field == MspField::kAccession || field == MspField::kNumPeaks ||
        field == MspField::kPeakCount) {
      reader_ = std::make_unique<MspReader>(lines_);
      standAlone_ = true;
      return;
    }
  }
  // Two columns of numbers, after a header line at most.
  std::size_t numeric = 0;
  std::size_t other = 0;
  for (std::size_t i = first; i < ahead.size(); ++i) {
    std::string_view rest = Trimmed(ahead[i]);
    double value = 0;
    if (rest.empty() || rest[0] == '#') {
      continue;
    }
    (TakeNumber(rest, value) ? numeric : other) += 1;
  }
  // One header above twenty rows gives other = 1 and passes; a second line of text makes it 2 and
  // the file is refused.
  if (numeric > 0 && other <= 1) {
    reader_ = std::make_unique<PeakListReader>(lines_);
    return;
  }
  Say(first + 1,
      "not a spectrum file: expected JCAMP-DX (##TITLE=), MSP (Name:, Num "
      "Peaks:), a MassBank record or two columns of numbers");
}

bool SpectrumReader::Next(Spectrum& spectrum) {
  DataKind kind = DataKind::kUnsaid;
  if (!Read(spectrum, kind, false)) {
    return false;
  }
  Finish(spectrum, kind);
  return true;
}

// False may mean a pause and not the end: once the messages held reach kMessagesHeld, they must be
// taken before more records come.
bool SpectrumReader::NextUnfinished(Spectrum& spectrum, DataKind& kind) {
  return Read(spectrum, kind, true);
}

bool SpectrumReader::Read(Spectrum& spectrum, DataKind& kind, bool pause) {
  Tell();
  if (!reader_) {
    // The test of refused_ keeps repeated calls from counting the file again.
    if (!messages_.empty() && refused_ == 0) {
      refused_ = 1;  // the file itself
    }
    atEnd_ = true;
    return false;
  }
  while (!pause || messages_.size() < kMessagesHeld) {
    Problem problem;
    kind = DataKind::kUnsaid;
    if (!reader_->Next(spectrum, problem, kind)) {
      // count_ includes refused records, so 0 means there were none of either kind. atEnd_ stops a
      // second report, and a part may hold no record without complaint.
      if (count_ == 0 && !atEnd_ && !part_) {
        // Nothing read and nothing refused: the file says what it holds instead.
        const std::string why = reader_->WhyNone();
        Say(toldLine_, why.empty() ? "the file holds no spectrum" : why);
        refused_ = 1;
      }
      atEnd_ = true;
      return false;
    }
    ++count_;
    if (!problem.message.empty()) {
      Say(problem.line, (problem.warning ? "warning: " : "") + problem.message);
    }
    // A warning lets the record through; any other message refuses it and the loop tries the next.
    if (!problem.message.empty() && !problem.warning) {
      ++refused_;
      continue;
    }
    // Refused records use up a number too: with 40 spectra before this part, its third record gets
    // 43 even if the second was refused.
    spectrum.index = before_ + count_;
    return true;
  }
  return false;
}

std::string SpectrumReader::TakeMessages() {
  // Emptying the buffer is also what lets a paused read go on.
  std::string messages = std::exchange(messages_, {});
  if (untold_ != 0) {
    messages += name_ + ": " + std::to_string(untold_) + " more messages are left out\n";
    untold_ = 0;
  }
  return messages;
}

}  // namespace quorvel::spectrum
