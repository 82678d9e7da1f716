// Fuzz target: the JCAMP-DX reader on any bytes (see SpectrumFuzz.h).

#include "SpectrumFuzz.h"
#include "spectrum/Jcamp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvel::spectrum::fuzz::Drive<quorvel::spectrum::JcampReader>(data, size);
  return 0;
}
