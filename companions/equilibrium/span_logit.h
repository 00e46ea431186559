// The variable in which the Newton solvers move one phase's composition: the
// logit of x within the compositions the phase spans (PhaseCurve::x_lowest,
// x_highest), so that no step leaves them. A phase that spans [0, 1] moves in
// the logit of x itself, formed as Composition forms it, so that its results
// do not change by a bit.
//
// Units: x the mole fraction of B.
#pragma once

#include <cmath>

#include "equilibrium/phase_curve.h"
#include "equilibrium/tolerances.h"

namespace equilibrium {

struct SpanLogit {
  double lo = 0.0, hi = 1.0;

  explicit SpanLogit(const PhaseCurve& curve) : lo(curve.x_lowest()), hi(curve.x_highest()) {}

  bool whole() const { return lo == 0.0 && hi == 1.0; }
  double of(const Composition& c) const { return whole() ? c.logit() : std::log((c.x - lo) / (hi - c.x)); }
  Composition at(double v) const {
    return whole() ? Composition::from_logit(v) : Composition::from_x(lo + (hi - lo) / (1.0 + std::exp(-v)));
  }
  // x·(1−x)·G″, the curvature in the logit of x, becomes the curvature in
  // this variable: dx/dv = (x − lo)(hi − x)/(hi − lo).
  double curvature(const PhaseCurve& curve, const Composition& c) const {
    const double S = curve.scaled_curvature(c);
    return whole() ? S : S * ((c.x - lo) * (hi - c.x)) / ((hi - lo) * c.x * c.y);
  }
  // A start on or past an inner end, moved kInsideSpan of the span inside.
  double inside(double x) const {
    if (whole() || (x > lo && x < hi)) return x;
    const double margin = kInsideSpan * (hi - lo);
    return x <= lo ? lo + margin : hi - margin;
  }
  // Whether x lies within kSpanEndRounding of an end the phase does not
  // share with [0, 1], where its minor site fraction holds no digit more;
  // then `end` is that end.
  bool at_inner_end(double x) const {
    const double near = kSpanEndRounding * (hi - lo);
    return (lo > 0.0 && x <= lo + near) || (hi < 1.0 && x >= hi - near);
  }
  double end(double x) const { return x < 0.5 * (lo + hi) ? lo : hi; }
  // The phase's energy at that end: its end member's.
  static double G_at_end(const PhaseCurve& curve, double end) {
    return end == curve.x_highest() ? curve.G_end_B() : curve.G_end_A();
  }
};

}  // namespace equilibrium
