// The core's spectrum reader alone on a file, on one thread, as quorvel-calc --peaks
// reads it (the spectra unfinished, nothing written). Prints
//   reading S s, spectra N, points N
// bench/spectrum_bench.sh sets the time beside wc -l of the same file.

#include <chrono>
#include <cstdio>

#include "spectrum/SpectrumReader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: reading_bench FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  std::size_t spectra = 0;
  std::size_t points = 0;
  {
    quorvel::spectrum::SpectrumReader reader(file, argv[1]);
    quorvel::spectrum::Spectrum spectrum;
    quorvel::spectrum::DataKind kind = quorvel::spectrum::DataKind::kUnsaid;
    // A pause for the messages held comes back as false with messages to take.
    for (;;) {
      if (!reader.NextUnfinished(spectrum, kind)) {
        if (reader.TakeMessages().empty()) {
          break;
        }
        continue;
      }
      ++spectra;
      points += spectrum.points.size();
    }
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::fclose(file);
  std::printf("reading %.3f s, spectra %zu, points %zu\n", seconds.count(), spectra, points);
  return 0;
}
