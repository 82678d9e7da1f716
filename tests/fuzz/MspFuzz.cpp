// Fuzz target: the MSP and MassBank reader on any bytes (see SpectrumFuzz.h).

#include "SpectrumFuzz.h"
#include "spectrum/Msp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvel::spectrum::fuzz::Drive<quorvel::spectrum::MspReader>(data, size);
  return 0;
}
