#pragma once

// Drives one spectrum format reader over a fuzz input held in memory: every spectrum it
// gives is finished and looked at the way quorvel-calc looks at it, and must come out
// well formed. Refusals are fine; a crash, a leak, a sanitizer report or a failed check
// is not.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzCheck.h"
#include "Lines.h"
#include "Peaks.h"
#include "Spectrum.h"

namespace quorvel::spectrum::fuzz {

template <typename Reader>
void Drive(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::FILE* file = size == 0 ? std::tmpfile() : fmemopen(bytes.data(), bytes.size(), "rb");
  if (file == nullptr) {
    return;
  }
  {
    Lines lines(file, "input");
    Reader reader(lines);
    Spectrum spectrum;
    Problem problem;
    bool continuous = false;
    std::size_t spectra = 0;
    while (reader.Next(spectrum, problem, continuous)) {
      QUORVEL_FUZZ_CHECK(++spectra <= size + 1);
      if (!problem.message.empty() && !problem.warning) {
        problem = Problem{};
        continue;
      }
      problem = Problem{};
      QUORVEL_FUZZ_CHECK(spectrum.points.size() <= kMaxPoints + 1);
      Finish(spectrum, continuous);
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
}

}  // namespace quorvel::spectrum::fuzz
