// The common tangent of two phase curves at one temperature: the pair of
// compositions at which A and B have equal chemical potentials in both.
#pragma once

#include <optional>

#include "equilibrium/phase_curve.h"

namespace equilibrium {

struct TangentPair {
  double x_a = 0.0;  // composition in the first phase
  double x_b = 0.0;  // composition in the second phase
  double y_a = 1.0;  // 1 − x_a, kept to its relative digits
  double y_b = 1.0;
};

// Newton's method from (x_a, x_b) on μA(a, x_a) = μA(b, x_b) and
// μB(a, x_a) = μB(b, x_b). Nothing when it does not converge, or when the two
// compositions run together (a phase against itself away from a gap).
std::optional<TangentPair> refine_common_tangent(const PhaseCurve& a, const PhaseCurve& b, double x_a, double x_b);

}  // namespace equilibrium
