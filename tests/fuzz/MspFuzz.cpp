// Fuzz target: the MSP and MassBank reader on any bytes (see SpectrumFuzz.h).

#include "Msp.h"
#include "SpectrumFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvel::spectrum::fuzz::Drive<quorvel::spectrum::MspReader>(data, size);
  return 0;
}
