// The global minimum of a two-sublattice phase's energy over its internal
// site fractions at one composition x: on the line a1·y1 + a2·y2 = N·x − b
// (y the fractions of B on the two mixing sublattices of a1 and a2 sites, b
// the sites held by B alone, N the atoms per formula unit), the energy per
// formula unit
//
//   f = P(y1, y2) + R·T·Σ a_s·[y_s ln y_s + (1 − y_s) ln(1 − y_s)],
//
// P the parameters' polynomial at the temperature.
#pragma once

#include <limits>
#include <vector>

#include "equilibrium/polynomial.h"

namespace equilibrium {

// The phase's sublattices and its energy at one temperature.
struct SiteFractionProblem {
  double atoms = 0.0;                   // N, per formula unit
  double a1 = 0.0, a2 = 0.0;            // sites of the two mixing sublattices
  double fixed_A = 0.0, fixed_B = 0.0;  // sites held by A alone, by B alone
  double RT = 0.0;
  const Polynomial2* G = nullptr;  // P
  // P on a line y2 = α − k·y1, with k = a1/a2: along[n][e] multiplies y1^n·α^e.
  const std::vector<std::vector<double>>* along = nullptr;
  // Whether f along every line of constant x is convex at this temperature,
  // whatever x: one minimum on each line, found by any method.
  bool convex_along_lines = false;
};

struct LineMinimum {
  double y1 = 0.0, c1 = 0.0, y2 = 0.0, c2 = 0.0;  // fractions of B and of A on each sublattice
  bool free = false;                              // the line is more than one point
  bool outside = false;                           // x is outside the phase's range
};

// `last_root`: where the previous minimisation found a root, in the variable
// that walks the line (site_fraction_minimum.cpp); NaN at first. The solvers
// and the envelope ask neighbouring compositions in turn, so it is the start
// for the next, and is updated.
LineMinimum minimise_site_fractions(const SiteFractionProblem& problem, double x, double one_minus_x,
                                    double& last_root);

}  // namespace equilibrium
