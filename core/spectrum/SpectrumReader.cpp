#include "SpectrumReader.h"

#include <utility>

#include "Jcamp.h"
#include "Msp.h"
#include "Peaks.h"
#include "Text.h"

namespace quorvel::spectrum {
namespace {

// Lines looked at to tell the format.
constexpr std::size_t kLinesToTell = 64;

}  // namespace

SpectrumReader::SpectrumReader(std::FILE* file, std::string name)
    : name_(std::move(name)), lines_(file, name_) {}

SpectrumReader::~SpectrumReader() = default;

void SpectrumReader::Tell() {
  if (told_) {
    return;
  }
  told_ = true;
  const std::vector<std::string_view> ahead = lines_.LookAhead(kLinesToTell);
  if (lines_.SawBinary()) {
    messages_ += name_ + ": not a spectrum file: it holds binary data\n";
    return;
  }
  std::size_t first = 0;
  while (first < ahead.size() && Trimmed(ahead[first]).empty()) {
    ++first;
  }
  if (first == ahead.size()) {
    messages_ += name_ + ": the file holds no spectrum\n";
    return;
  }
  const std::string_view start = Trimmed(ahead[first]);
  if (start.substr(0, 2) == "##") {
    reader_ = std::make_unique<JcampReader>(lines_);
    return;
  }
  for (const std::string_view line : ahead) {
    std::string_view value;
    const std::string key = MspKey(line, value);
    if (key == "name" || key == "numpeaks" || key == "accession" || key == "ch$name" ||
        key == "pk$num_peak") {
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
  if (numeric > 0 && other <= 1) {
    reader_ = std::make_unique<PeakListReader>(lines_);
    return;
  }
  messages_ += name_ + ":" + std::to_string(first + 1) +
               ": not a spectrum file: expected JCAMP-DX (##TITLE=), MSP (Name:, Num "
               "Peaks:), a MassBank record or two columns of numbers\n";
}

bool SpectrumReader::Next(Spectrum& spectrum) {
  bool saidContinuous = false;
  if (!NextUnfinished(spectrum, saidContinuous)) {
    return false;
  }
  Finish(spectrum, saidContinuous);
  return true;
}

bool SpectrumReader::NextUnfinished(Spectrum& spectrum, bool& saidContinuous) {
  Tell();
  if (!reader_) {
    if (!messages_.empty() && refused_ == 0) {
      refused_ = 1;  // the file itself
    }
    return false;
  }
  for (;;) {
    Problem problem;
    saidContinuous = false;
    if (!reader_->Next(spectrum, problem, saidContinuous)) {
      return false;
    }
    ++count_;
    if (!problem.message.empty()) {
      messages_ += name_ + ":" + std::to_string(problem.line) + ": " +
                   (problem.warning ? "warning: " : "") + problem.message + "\n";
    }
    if (!problem.message.empty() && !problem.warning) {
      ++refused_;
      continue;
    }
    spectrum.index = count_;
    return true;
  }
}

std::string SpectrumReader::TakeMessages() {
  return std::exchange(messages_, {});
}

}  // namespace quorvel::spectrum
