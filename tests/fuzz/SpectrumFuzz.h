#pragma once

// Drives one spectrum format reader over a fuzz input held in memory: every spectrum it
// gives is finished and looked at the way quorvel-calc looks at it, and must come out
// well formed; and the input must read the same with its lines indented. Refusals are
// fine; a crash, a leak, a sanitizer report or a failed check is not.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzCheck.h"
#include "spectrum/FormatReader.h"
#include "spectrum/Lines.h"
#include "spectrum/Peaks.h"
#include "spectrum/Spectrum.h"

namespace quorvel::spectrum::fuzz {

// The bytes with a blank before every line that starts with a digit. The readers take
// plain table lines that start with a digit by a quicker way than indented ones, and the
// two ways must read alike.
inline std::string Indented(const std::string& bytes) {
  std::string indented;
  indented.reserve(bytes.size() + bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool lineStart = i == 0 || bytes[i - 1] == '\n' || bytes[i - 1] == '\r';
    if (lineStart && bytes[i] >= '0' && bytes[i] <= '9') {
      indented += ' ';
    }
    indented += bytes[i];
  }
  return indented;
}

// Whether indenting a line may change what it means: MSP's indented lines after a
// "PK$ANNOTATION" key (blanks in a key do not count) are skipped, and a blank more may
// take a line past the longest.
inline bool IndentMatters(const std::string& bytes) {
  std::string lower;
  for (const char c : bytes) {
    if (c != ' ' && c != '\t') {
      lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  return lower.find("annotation") != std::string::npos || bytes.size() >= 60000;
}

// Reads `bytes` with a Reader, checking each spectrum, and returns all it gave: each
// problem and each spectrum's points as read (their bytes), in order.
template <typename Reader>
std::string ReadAll(std::string bytes) {
  const std::size_t size = bytes.size();
  std::FILE* file = size == 0 ? std::tmpfile() : fmemopen(bytes.data(), bytes.size(), "rb");
  if (file == nullptr) {
    return {};
  }
  std::string transcript;
  {
    Lines lines(file, "input");
    Reader reader(lines);
    Spectrum spectrum;
    Problem problem;
    DataKind kind = DataKind::kUnsaid;
    std::size_t spectra = 0;
    while (reader.Next(spectrum, problem, kind)) {
      QUORVEL_FUZZ_CHECK(++spectra <= size + 1);
      transcript += std::to_string(problem.line) + ":" + problem.message +
                    (problem.warning ? " (warning)\n" : "\n");
      if (!problem.message.empty() && !problem.warning) {
        problem = Problem{};
        continue;
      }
      problem = Problem{};
      QUORVEL_FUZZ_CHECK(spectrum.points.size() <= kMaxPoints);
      transcript += std::to_string(spectrum.line) + " " + spectrum.title + " ";
      transcript.append(reinterpret_cast<const char*>(spectrum.points.data()),
                        spectrum.points.size() * sizeof(Point));
      transcript += "\n";
      // No number beyond a double and no negative m/z leaves a reader.
      for (const Point& point : spectrum.points) {
        QUORVEL_FUZZ_CHECK(std::isfinite(point.mz) && std::isfinite(point.intensity) &&
                           point.mz >= 0);
      }
      Finish(spectrum, kind);
      for (std::size_t i = 1; i < spectrum.points.size(); ++i) {
        QUORVEL_FUZZ_CHECK(spectrum.points[i - 1].mz < spectrum.points[i].mz);
      }
      const WholeMasses masses(spectrum);
      for (const auto& [mass, percent] : masses.All()) {
        QUORVEL_FUZZ_CHECK(percent > 0 && percent <= 100);
        QUORVEL_FUZZ_CHECK(masses.Percent(mass) == percent);
      }
      for (const Peak& peak : MetastableCandidates(spectrum)) {
        QUORVEL_FUZZ_CHECK(peak.width > 0 && peak.height > 0);
      }
    }
  }
  std::fclose(file);
  return transcript;
}

template <typename Reader>
void Drive(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string transcript = ReadAll<Reader>(bytes);
  if (!IndentMatters(bytes)) {
    QUORVEL_FUZZ_CHECK(ReadAll<Reader>(Indented(bytes)) == transcript);
  }
}

}  // namespace quorvel::spectrum::fuzz
