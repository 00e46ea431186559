// The iteration of the common-tangent search: Newton steps from (0.5, 0.5),
// random restarts whenever a step leaves the open unit square or the Jacobian
// is singular, and the iteration cap.
//
// Method: each iteration asks its step routine for the Newton point of the
// current point (and whether the Jacobian was found singular). The point is
// accepted as converged when both components are positive and both moved by
// less than the 32-bit tolerance; that test comes before the singularity flag
// is looked at and has no upper bound. Otherwise a singular Jacobian, or a
// component at or beyond 0 or 1, or a component that is not a number, replaces
// the point by a random one (X(1) drawn first; a pair with either value
// exactly 0 or 1 is drawn again whole).
//
// Special cases: the body runs at most kIterationCap + 1 times; a search
// counts as converged only when ITER < kIterationCap, so convergence first met
// at iteration 100000 or 100001 is a failure.
//
// NaN: a Newton point with a component that is not a number is restarted like
// a point outside the square. Letting it through would hand a NaN to the
// logarithm at the next iteration and end the whole run with its domain error.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "numeric/float32.h"
#include "numeric/random_unit.h"

namespace model {

inline constexpr std::int32_t kIterationCap = 100000;

using Point = std::array<float, 2>;

struct NewtonPoint {
  Point X;             // the Newton point, each component rounded to 32 bits
  std::int32_t ISING;  // 1 when the Jacobian was found singular
};

inline bool moved_less_than_tolerance(float now, float before) {
  return std::fabs(static_cast<double>(now) - static_cast<double>(before)) < static_cast<double>(numeric::kTolerance);
}

// Ordered comparisons written so that a NaN component counts as outside.
inline bool inside_open_unit_square(const Point& X) { return X[0] > 0 && X[0] < 1 && X[1] > 0 && X[1] < 1; }

inline Point random_restart_point(std::int32_t& SEED) {
  Point X;
  do {
    X[0] = numeric::RANDOM_UNIT(SEED);
    X[1] = numeric::RANDOM_UNIT(SEED);
  } while (X[1] == 1.0f || X[1] == 0.0f || X[0] == 0.0f || X[0] == 1.0f);
  return X;
}

// Runs the iteration with `newton_point(XC)` as the step routine. On return X
// holds the last point formed and ITER the number of iterations performed.
template <class NewtonStep>
void iterate_newton(NewtonStep&& newton_point, std::int32_t SEED, Point& X, std::int32_t& ITER) {
  Point XC = {0.5f, 0.5f};
  ITER = 0;
  for (;;) {
    ITER = ITER + 1;
    NewtonPoint next = newton_point(XC);
    X = next.X;
    if (X[1] > 0 && X[0] > 0 && moved_less_than_tolerance(X[0], XC[0]) && moved_less_than_tolerance(X[1], XC[1])) {
      return;
    }
    if (next.ISING == 1 || !inside_open_unit_square(X)) X = random_restart_point(SEED);
    XC = X;
    if (ITER > kIterationCap) return;
  }
}

}  // namespace model
