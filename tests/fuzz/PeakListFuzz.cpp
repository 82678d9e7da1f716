// Fuzz target: the plain peak list reader on any bytes (see SpectrumFuzz.h), and the
// reader that tells the format, which must give one message or spectra, never throw.

#include "SpectrumFuzz.h"
#include "spectrum/Msp.h"
#include "spectrum/SpectrumReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvel::spectrum::fuzz::Drive<quorvel::spectrum::PeakListReader>(data, size);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::FILE* file = size == 0 ? std::tmpfile() : fmemopen(bytes.data(), bytes.size(), "rb");
  {
    quorvel::spectrum::SpectrumReader reader(file, "input");
    quorvel::spectrum::Spectrum spectrum;
    while (reader.Next(spectrum)) {
      QUORVEL_FUZZ_CHECK(spectrum.index > 0);
    }
    const std::string messages = reader.TakeMessages();
    QUORVEL_FUZZ_CHECK(messages.empty() || messages.back() == '\n');
  }
  std::fclose(file);
  return 0;
}
