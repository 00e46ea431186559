#include "equilibrium/phase_curve.h"

#include <cmath>

namespace equilibrium {

// Method: from x, the complement 1 − x and log1p(−x) keep their digits near
// x = 0; from the logit u, whichever of x and 1 − x is the smaller is formed
// from e^(−|u|) directly, so both keep their digits at either end.
// Special cases: from_x(0) and from_x(1) give a logarithm of −inf.
// Accuracy: a few ulps in every field.

Composition Composition::from_x(double x) {
  Composition c;
  c.x = x;
  c.y = 1.0 - x;
  c.ln_x = std::log(x);
  c.ln_y = std::log1p(-x);
  return c;
}

Composition Composition::from_x_and_complement(double x, double y) {
  if (!(x > 0.5)) return from_x(x);
  Composition c;
  c.x = x;
  c.y = y;
  c.ln_x = std::log1p(-y);
  c.ln_y = std::log(y);
  return c;
}

Composition Composition::from_logit(double u) {
  Composition c;
  if (u <= 0.0) {
    const double e = std::exp(u);
    c.x = e / (1.0 + e);
    c.y = 1.0 / (1.0 + e);
    c.ln_y = -std::log1p(e);
    c.ln_x = u + c.ln_y;
  } else {
    const double e = std::exp(-u);
    c.x = 1.0 / (1.0 + e);
    c.y = e / (1.0 + e);
    c.ln_x = -std::log1p(e);
    c.ln_y = -u + c.ln_x;
  }
  return c;
}

}  // namespace equilibrium
