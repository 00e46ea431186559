// Small helpers on site fractions shared by the database models.
#pragma once

#include <algorithm>
#include <cmath>

namespace equilibrium {

// A fraction formed from a composition that rounding put just outside [0, 1].
inline double clamp01(double y) { return std::clamp(y, 0.0, 1.0); }

// y·ln y + (1−y)·ln(1−y) from both fractions, 0·ln 0 taken as 0.
inline double mixing_entropy(double y, double c) {
  return (y > 0.0 ? y * std::log(y) : 0.0) + (c > 0.0 ? c * std::log(c) : 0.0);
}

}  // namespace equilibrium
