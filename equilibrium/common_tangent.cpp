#include "equilibrium/common_tangent.h"

#include <algorithm>
#include <cmath>

namespace equilibrium {

// Method: Newton's method in the logit variables u = ln(x/(1−x)) of both
// compositions. With S = x·(1−x)·G″ (finite at the ends),
//   dμA/du = −x·S,  dμB/du = (1−x)·S,
// and the 2 x 2 system solves in closed form:
//   Δu_a = ((1−x_b)·F1 + x_b·F2) / (S_a·(x_a − x_b)),
//   Δu_b = ((1−x_a)·F1 + x_a·F2) / (S_b·(x_a − x_b)),
// F1, F2 the differences of μA and μB. A step is cut to at most 2 in u, so a
// start inside a spinodal region cannot throw the iterate to the far end.
// Special cases: a zero curvature or coinciding compositions make the system
// singular: no result. A pair that ends within 1e-9 of each other is no
// tangent either (the trivial solution of a phase against itself).
// Accuracy: iterates until both compositions move by less than 1e-15 and
// (where both curves keep them) their minor fractions by less than 1e-10 of
// themselves, which
// takes 3 to 6 steps from a start within a grid spacing, or until the steps
// stop shrinking below 1e-10: near a critical point the curvature is so small
// that the rounding of the potentials (about 1e-12 J/mol) moves the solution
// by up to that much.

std::optional<TangentPair> refine_common_tangent(const PhaseAtT& a, const PhaseAtT& b, double x_a, double x_b) {
  if (!(x_a > 0.0 && x_a < 1.0 && x_b > 0.0 && x_b < 1.0)) return std::nullopt;
  Composition ca = Composition::from_x(x_a);
  Composition cb = Composition::from_x(x_b);
  double u_a = ca.logit();
  double u_b = cb.logit();
  constexpr int kMaxSteps = 400;
  constexpr double kMaxStep = 2.0;
  const double kRelativeWeight = a.keeps_minor_fraction() && b.keeps_minor_fraction() ? 1e-5 : 0.0;
  double previous_move = 1.0;
  for (int step = 0; step < kMaxSteps; ++step) {
    const double F1 = a.mu_A(ca) - b.mu_A(cb);
    const double F2 = a.mu_B(ca) - b.mu_B(cb);
    const double Sa = a.scaled_curvature(ca);
    const double Sb = b.scaled_curvature(cb);
    const double separation = ca.x - cb.x;
    if (Sa == 0.0 || Sb == 0.0 || separation == 0.0) return std::nullopt;
    double du_a = (cb.y * F1 + cb.x * F2) / (Sa * separation);
    double du_b = (ca.y * F1 + ca.x * F2) / (Sb * separation);
    if (!std::isfinite(du_a) || !std::isfinite(du_b)) return std::nullopt;
    const double largest = std::max(std::fabs(du_a), std::fabs(du_b));
    if (largest > kMaxStep) {
      du_a *= kMaxStep / largest;
      du_b *= kMaxStep / largest;
    }
    u_a += du_a;
    u_b += du_b;
    const Composition na = Composition::from_logit(u_a);
    const Composition nb = Composition::from_logit(u_b);
    // A step in u is a relative step of the minor fraction: near an end it
    // counts, so that a solubility of 1e-100 is not taken for converged
    // because it moves by less than 1e-15.
    const double moved =
        std::max({std::fabs(na.x - ca.x), std::fabs(nb.x - cb.x), kRelativeWeight * std::max(std::fabs(du_a), std::fabs(du_b))});
    ca = na;
    cb = nb;
    const bool stalled = moved < 1e-10 && moved > 0.25 * previous_move;
    previous_move = moved;
    if (moved < 1e-15 || stalled) {
      if (std::fabs(ca.x - cb.x) < 1e-9) return std::nullopt;
      return TangentPair{ca.x, cb.x, ca.y, cb.y};
    }
  }
  return std::nullopt;
}

}  // namespace equilibrium
