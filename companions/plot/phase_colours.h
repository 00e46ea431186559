// One colour for each phase, by its number, so that a phase keeps its colour
// from one picture to the next: its Gibbs curve, its amount along a path.
#pragma once

#include <cstddef>
#include <iterator>

#include "plot/canvas.h"

namespace plot {

inline Colour phase_colour(int phase) {
  static constexpr Colour kColours[] = {
      {0.12, 0.29, 0.62}, {0.80, 0.40, 0.05}, {0.15, 0.52, 0.20}, {0.55, 0.20, 0.60},
      {0.60, 0.15, 0.20}, {0.10, 0.50, 0.55}, {0.45, 0.35, 0.15}, {0.30, 0.30, 0.30},
  };
  return kColours[std::size_t(phase - 1) % std::size(kColours)];
}

}  // namespace plot
