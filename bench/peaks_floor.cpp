// The two parts of `quorvel-calc --peaks FILE` that no arrangement of threads can take
// away, timed apart on one thread: reading the spectra (the core's reader, as --peaks
// uses it), and writing the digits of their points' numbers with std::to_chars, as
// --peaks writes whole numbers (no prefix fields, no line ends, no output). Prints
//   reading S s, digits S s, spectra N, points N
// bench/spectrum_bench.sh sets these beside wc -l of the same file.

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "SpectrumReader.h"

namespace {

using Clock = std::chrono::steady_clock;

// The digits of `value` as PutNumber in cli/SpectrumRun.cpp writes a whole number below
// 2^32, the shortest form otherwise.
char* Digits(double value, char* p) {
  const auto whole = static_cast<std::uint32_t>(value);
  if (value >= 0 && value < 4294967296.0 && static_cast<double>(whole) == value) {
    return std::to_chars(p, p + 32, whole).ptr;
  }
  return std::to_chars(p, p + 32, value).ptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: peaks_floor FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  quorvel::spectrum::SpectrumReader reader(file, argv[1]);
  quorvel::spectrum::Spectrum spectrum;
  std::vector<char> text;
  Clock::duration reading{};
  Clock::duration digits{};
  std::size_t spectra = 0;
  std::size_t points = 0;
  std::size_t bytes = 0;
  bool continuous = false;
  for (;;) {
    const auto start = Clock::now();
    const bool more = reader.NextUnfinished(spectrum, continuous);
    reading += Clock::now() - start;
    if (!more) {
      break;
    }
    const auto formatting = Clock::now();
    text.resize(spectrum.points.size() * 64);
    char* p = text.data();
    for (const auto& point : spectrum.points) {
      p = Digits(point.mz, p);
      p = Digits(point.intensity, p);
    }
    digits += Clock::now() - formatting;
    bytes += static_cast<std::size_t>(p - text.data());
    ++spectra;
    points += spectrum.points.size();
  }
  std::fclose(file);
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  std::printf("reading %.3f s, digits %.3f s, spectra %zu, points %zu (%zu bytes of digits)\n",
              seconds(reading), seconds(digits), spectra, points, bytes);
  return 0;
}
