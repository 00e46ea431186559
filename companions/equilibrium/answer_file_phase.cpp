#include "equilibrium/answer_file_phase.h"

#include <algorithm>
#include <cmath>

namespace equilibrium {

// Method: G = (1−x)·GA + x·GB + R·T·s(x) + h(x), with the ideal entropy term
// s = (1−x)·ln(1−x) + x·ln x and the excess h = x·(1−x)·Ω. The chemical
// potentials are written with the excess terms collected,
//   μA = GA + R·T·ln(1−x) + x²·[Ω − (1−x)·Ω′],
//   μB = GB + R·T·ln x + (1−x)²·[Ω + x·Ω′],
// and the derivatives of h are polynomials:
//   h′ = (1−2x)·Ω + x(1−x)·Ω′, h″ = −2Ω + 2(1−2x)·Ω′ + x(1−x)·Ω″,
//   h‴ = −6Ω′ + 3(1−2x)·Ω″, h⁗ = −12·Ω″.
// Every quantity is linear in its coefficients (R·T among them), and each
// coefficient is linear in T: the T-derivative of a quantity is the same
// quantity formed from the coefficients' slopes.
// Special cases: at x = 0 or 1 exactly x·ln x is taken as 0 and the
// logarithms are −inf, so G is GA or GB and the derivatives are infinite.
// Accuracy: a few ulps of the largest term; x and 1 − x are carried apart so
// that neither loses digits near its end.

AnswerFileCurve AnswerFileCurve::of(const Phase& phase, double T) {
  return {phase.GA.at(T), phase.GB.at(T), phase.L[0].at(T), phase.L[1].at(T), phase.L[2].at(T), kGasConstant * T};
}

AnswerFileCurve AnswerFileCurve::slope_in_T(const Phase& phase) {
  return {phase.GA.b, phase.GB.b, phase.L[0].b, phase.L[1].b, phase.L[2].b, kGasConstant};
}

namespace {
double x_ln_x(double x, double ln_x) { return x == 0.0 ? 0.0 : x * ln_x; }
}  // namespace

double AnswerFileCurve::G(const Composition& c) const {
  const double entropy = x_ln_x(c.y, c.ln_y) + x_ln_x(c.x, c.ln_x);
  return c.y * GA_ + c.x * GB_ + RT_ * entropy + c.x * c.y * omega(c.x);
}

double AnswerFileCurve::mu_A(const Composition& c) const {
  const double x = c.x;
  return GA_ + RT_ * c.ln_y + x * x * (omega(x) - c.y * omega_1(x));
}

double AnswerFileCurve::mu_B(const Composition& c) const {
  const double x = c.x;
  return GB_ + RT_ * c.ln_x + c.y * c.y * (omega(x) + x * omega_1(x));
}

double AnswerFileCurve::G_1(const Composition& c) const {
  const double x = c.x;
  return GB_ - GA_ + RT_ * (c.ln_x - c.ln_y) + (c.y - x) * omega(x) + x * c.y * omega_1(x);
}

double AnswerFileCurve::G_2(const Composition& c) const {
  const double x = c.x;
  const double h2 = -2.0 * omega(x) + 2.0 * (c.y - x) * omega_1(x) + x * c.y * 2.0 * L3_;
  return RT_ / (x * c.y) + h2;
}

double AnswerFileCurve::G_3(const Composition& c) const {
  const double x = c.x;
  const double h3 = -6.0 * omega_1(x) + 3.0 * (c.y - x) * 2.0 * L3_;
  return RT_ * (1.0 / (c.y * c.y) - 1.0 / (x * x)) + h3;
}

double AnswerFileCurve::G_4(const Composition& c) const {
  const double x = c.x;
  return RT_ * (2.0 / (x * x * x) + 2.0 / (c.y * c.y * c.y)) - 24.0 * L3_;
}

double AnswerFileCurve::scaled_curvature(const Composition& c) const {
  const double x = c.x;
  const double h2 = -2.0 * omega(x) + 2.0 * (c.y - x) * omega_1(x) + x * c.y * 2.0 * L3_;
  return RT_ + x * c.y * h2;
}

double AnswerFileCurve::energy_scale(double largest) const {
  for (double value : {GA_, GB_, L1_, L2_, L3_}) largest = std::max(largest, std::fabs(value));
  return largest;
}

std::unique_ptr<const PhaseCurve> AnswerFilePhase::curve_at(double T) const {
  return std::make_unique<const AnswerFileCurve>(AnswerFileCurve::of(phase_, T));
}

std::unique_ptr<const PhaseCurve> AnswerFilePhase::slope_at(double) const {
  return std::make_unique<const AnswerFileCurve>(AnswerFileCurve::slope_in_T(phase_));
}

PhaseState AnswerFilePhase::state_at(double x, double T) const {
  const Composition c = Composition::from_x(x);
  const AnswerFileCurve now = AnswerFileCurve::of(phase_, T);
  const AnswerFileCurve slope = AnswerFileCurve::slope_in_T(phase_);
  PhaseState s;
  s.G = now.G(c);
  s.G_x = now.G_1(c);
  s.G_xx = now.G_2(c);
  s.G_T = slope.G(c);
  s.G_xT = slope.G_1(c);
  s.G_TT = 0.0;
  s.mu_A = now.mu_A(c);
  s.mu_B = now.mu_B(c);
  s.mu_A_T = slope.mu_A(c);
  s.mu_B_T = slope.mu_B(c);
  return s;
}

// GB − GA + Ω(0) at x = 0, GA − GB + Ω(1) at x = 1.
double AnswerFilePhase::leaving_slope(int end, double T) const {
  const AnswerFileCurve at = AnswerFileCurve::of(phase_, T);
  return end == 0 ? at.G_end_B() - at.G_end_A() + at.omega(0.0) : at.G_end_A() - at.G_end_B() + at.omega(1.0);
}

}  // namespace equilibrium
