#include "equilibrium/common_tangent.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "equilibrium/span_logit.h"
#include "equilibrium/tolerances.h"

namespace equilibrium {

// Method: Newton's method in the logit variables u = ln(x/(1−x)) of both
// compositions. With S = x·(1−x)·G″ (finite at the ends),
//   dμA/du = −x·S,  dμB/du = (1−x)·S,
// and the 2 x 2 system solves in closed form:
//   Δu_a = ((1−x_b)·F1 + x_b·F2) / (S_a·(x_a − x_b)),
//   Δu_b = ((1−x_a)·F1 + x_a·F2) / (S_b·(x_a − x_b)),
// F1, F2 the differences of μA and μB. A step is cut to at most 2 in u, so a
// start inside a spinodal region cannot throw the iterate to the far end.
// A phase whose span stops short of x = 0 or 1 ((A)2(A,B)1 ends at 1/3)
// moves in the logit of x within its span instead, with S scaled by
// dx/dv = (x − lo)(hi − x)/(hi − lo), so that no step leaves the span.
// The tangent from a held point moves the other composition the same way.
// Special cases: a tie-line whose end comes within kSpanEndRounding of such
// an inner end is taken from that end: the phase's minor site fraction has
// rounded away there, and the tangent runs from the end member's point, as
// from a compound's. A zero curvature or coinciding compositions make the system
// singular: no result. A pair that ends within 1e-9 of each other is no
// tangent either (the trivial solution of a phase against itself).
// A compound held at its point x_p (PhaseCurve::point) takes no unknown: the
// tangent from that point to the other curve is Newton's method in the other
// logit alone, on the line's height at x_p, (1−x_p)·μA + x_p·μB, equal to the
// point's G; its u-derivative is S·(x_p − x). Two held points are joined by
// their chord. Only a whole step counts for convergence: one cut to 2 in u is
// small because it was cut.
// Accuracy: iterates until both compositions move by less than 1e-15 and
// (where both curves keep them) their minor fractions by less than 1e-10 of
// themselves, which
// takes 3 to 6 steps from a start within a grid spacing, or until the steps
// stop shrinking below 1e-10: near a critical point the curvature is so small
// that the rounding of the potentials (about 1e-12 J/mol) moves the solution
// by up to that much.

namespace {

constexpr double kMaxStep = 2.0;

// The composition of `curve` whose tangent passes through (x_p, G_p).
std::optional<Composition> tangent_to_point(const PhaseCurve& curve, double x_p, double G_p, double x) {
  if (!(x > 0.0 && x < 1.0)) return std::nullopt;
  const double relative_weight = curve.keeps_minor_fraction() ? kMinorFractionWeight : 0.0;
  const SpanLogit span(curve);
  Composition c = Composition::from_x(span.inside(x));
  double u = span.of(c);
  double previous_move = 1.0;
  for (int step = 0; step < 400; ++step) {
    // Formed without the weight that vanishes, so that a point at an end
    // asks only its own element's potential, which stays finite there.
    const double height = x_p == 1.0   ? curve.mu_B(c)
                          : x_p == 0.0 ? curve.mu_A(c)
                                       : (1.0 - x_p) * curve.mu_A(c) + x_p * curve.mu_B(c);
    const double F = height - G_p;
    const double dF = (x_p == 1.0 ? c.y : x_p == 0.0 ? -c.x : x_p - c.x) * span.curvature(curve, c);
    double du = -F / dF;
    if (!std::isfinite(du)) return std::nullopt;
    const bool cut = std::fabs(du) > kMaxStep;
    if (cut) du = std::copysign(kMaxStep, du);
    u += du;
    const Composition next = span.at(u);
    if (next.x < kSmallestTangentFraction || next.y < kSmallestTangentFraction) return std::nullopt;
    // Closer to an inner end of the curve's span than a double tells: the
    // tangent runs to the end member's point there.
    if (span.at_inner_end(next.x)) return Composition::from_x(span.end(next.x));
    const double moved = std::max(std::fabs(next.x - c.x), relative_weight * std::fabs(du));
    c = next;
    const bool stalled = moved < kTangentStalled && moved > kStallRatio * previous_move;
    previous_move = moved;
    if (!cut && (moved < kTangentConverged || stalled)) return c;
  }
  return std::nullopt;
}

std::optional<Composition> tangent_to_point(const PhaseCurve& curve, const PhaseCurve& point, double x) {
  const double x_p = *point.point();
  return tangent_to_point(curve, x_p, point.G(Composition::from_x(x_p)), x);
}

// The tangent from `held`'s end at x_end (where its minor site fraction
// rounded away) to `other`, from x_other; `held_is_a` tells the order.
std::optional<TangentPair> tangent_from_end(const PhaseCurve& held, double x_end, const PhaseCurve& other,
                                            double x_other, bool held_is_a) {
  const auto c = tangent_to_point(other, x_end, SpanLogit::G_at_end(held, x_end), x_other);
  if (!c || std::fabs(c->x - x_end) < kTrivialTangent) return std::nullopt;
  if (held_is_a) return TangentPair{x_end, c->x, 1.0 - x_end, c->y};
  return TangentPair{c->x, x_end, c->y, 1.0 - x_end};
}

}  // namespace

namespace {

std::optional<TangentPair> newton_tangent(const PhaseCurve& a, const PhaseCurve& b, double x_a, double x_b,
                                          bool guarded);

}  // namespace

std::optional<TangentPair> refine_common_tangent(const PhaseCurve& a, const PhaseCurve& b, double x_a, double x_b) {
  if (const auto found = newton_tangent(a, b, x_a, x_b, false)) return found;
  // Where G″ jumps (a magnetic phase where its Curie temperature equals T), a
  // whole step can carry an end across the jump onto the other branch, whose
  // curvature sends the next step away; steps that do not lower the
  // residuals are halved instead, so that the end stays on its own branch.
  // Only a start that failed whole steps takes them, so that every tangent
  // whole steps reach stays as they give it.
  if (a.point() || b.point()) return std::nullopt;
  return newton_tangent(a, b, x_a, x_b, true);
}

namespace {

std::optional<TangentPair> newton_tangent(const PhaseCurve& a, const PhaseCurve& b, double x_a, double x_b,
                                          bool guarded) {
  const std::optional<double> a_point = a.point(), b_point = b.point();
  if (a_point && b_point) {
    if (*a_point == *b_point) return std::nullopt;
    const double xa = *a_point, xb = *b_point;
    return TangentPair{xa, xb, 1.0 - xa, 1.0 - xb};
  }
  if (a_point || b_point) {
    const bool b_held = b_point.has_value();
    const double x_p = b_held ? *b_point : *a_point;
    const auto c = b_held ? tangent_to_point(a, b, x_a) : tangent_to_point(b, a, x_b);
    if (!c || std::fabs(c->x - x_p) < kTrivialTangent) return std::nullopt;
    if (b_held) return TangentPair{c->x, x_p, c->y, 1.0 - x_p};
    return TangentPair{x_p, c->x, 1.0 - x_p, c->y};
  }
  if (!(x_a > 0.0 && x_a < 1.0 && x_b > 0.0 && x_b < 1.0)) return std::nullopt;
  const SpanLogit span_a(a), span_b(b);
  Composition ca = Composition::from_x(x_a);
  Composition cb = Composition::from_x(x_b);
  // A start on or past an inner end is moved just inside it.
  ca = Composition::from_x(span_a.inside(ca.x));
  cb = Composition::from_x(span_b.inside(cb.x));
  double u_a = span_a.of(ca);
  double u_b = span_b.of(cb);
  constexpr int kMaxSteps = 400;
  const double kRelativeWeight = a.keeps_minor_fraction() && b.keeps_minor_fraction() ? kMinorFractionWeight : 0.0;
  double previous_move = 1.0;
  for (int step = 0; step < kMaxSteps; ++step) {
    const double F1 = a.mu_A(ca) - b.mu_A(cb);
    const double F2 = a.mu_B(ca) - b.mu_B(cb);
    const double Sa = span_a.curvature(a, ca);
    const double Sb = span_b.curvature(b, cb);
    const double separation = ca.x - cb.x;
    if (Sa == 0.0 || Sb == 0.0 || separation == 0.0) return std::nullopt;
    double du_a = (cb.y * F1 + cb.x * F2) / (Sa * separation);
    double du_b = (ca.y * F1 + ca.x * F2) / (Sb * separation);
    if (!std::isfinite(du_a) || !std::isfinite(du_b)) return std::nullopt;
    const double largest = std::max(std::fabs(du_a), std::fabs(du_b));
    bool cut = largest > kMaxStep;
    if (cut) {
      du_a *= kMaxStep / largest;
      du_b *= kMaxStep / largest;
    }
    if (guarded) {
      // A step is taken where it lowers the residuals and leaves both ends
      // convex, as a tie-line's ends are: an end that crossed a jump onto
      // a concave branch is on its way to the trivial solution at the jump.
      const double residual = F1 * F1 + F2 * F2;
      const auto better = [&](double share) {
        const Composition ta = span_a.at(u_a + share * du_a), tb = span_b.at(u_b + share * du_b);
        const double f1 = a.mu_A(ta) - b.mu_A(tb), f2 = a.mu_B(ta) - b.mu_B(tb);
        return f1 * f1 + f2 * f2 < residual && span_a.curvature(a, ta) > 0.0 && span_b.curvature(b, tb) > 0.0;
      };
      double share = 1.0;
      for (int halving = 0; halving < kGuardedHalvings && !better(share); ++halving) share *= 0.5;
      // No share does: the residuals are at their rounding.
      if (!better(share)) share = 1.0;
      if (share < 1.0) cut = true;
      du_a *= share;
      du_b *= share;
    }
    u_a += du_a;
    u_b += du_b;
    const Composition na = span_a.at(u_a);
    const Composition nb = span_b.at(u_b);
    // The tie-line's end is closer to an inner end of a phase's span than a
    // double tells (a site fraction of 1 − 1e-17): that phase is at its end,
    // and the tangent runs from there.
    if (span_a.at_inner_end(na.x)) return tangent_from_end(a, span_a.end(na.x), b, cb.x, true);
    if (span_b.at_inner_end(nb.x)) return tangent_from_end(b, span_b.end(nb.x), a, ca.x, false);
    // A step in u is a relative step of the minor fraction: near an end it
    // counts, so that a solubility of 1e-100 is not taken for converged
    // because it moves by less than 1e-15.
    const double moved = std::max(
        {std::fabs(na.x - ca.x), std::fabs(nb.x - cb.x), kRelativeWeight * std::max(std::fabs(du_a), std::fabs(du_b))});
    ca = na;
    cb = nb;
    const bool stalled = moved < kTangentStalled && moved > kStallRatio * previous_move;
    previous_move = moved;
    if (!cut && (moved < kTangentConverged || stalled)) {
      if (std::fabs(ca.x - cb.x) < kTrivialTangent) return std::nullopt;
      // A tie-line's ends are stable against their own phase: an end on a
      // concave stretch is the iteration stalled beside a jump of G″, short
      // of the trivial solution there. The curvatures of the last step
      // tell, an end having moved less than a rounding since.
      if (!(Sa > 0.0 && Sb > 0.0)) return std::nullopt;
      return TangentPair{ca.x, cb.x, ca.y, cb.y};
    }
  }
  return std::nullopt;
}

}  // namespace

}  // namespace equilibrium
