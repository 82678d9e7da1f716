#pragma once

#include <utility>
#include <vector>

#include "spectrum/Spectrum.h"

namespace quorvel::spectrum {

// A spectrum of the given points and nothing else: a list of peaks, untitled.
inline Spectrum Sticks(std::vector<Point> points) {
  Spectrum spectrum;
  spectrum.points = std::move(points);
  return spectrum;
}

}  // namespace quorvel::spectrum
