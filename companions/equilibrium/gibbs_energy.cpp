#include "equilibrium/gibbs_energy.h"

#include <cmath>

#include "equilibrium/database_phase.h"

namespace equilibrium {

// Method: G = (1−x)·GA + x·GB + R·T·s(x) + h(x), with the ideal entropy term
// s = (1−x)·ln(1−x) + x·ln x and the excess h = x·(1−x)·Ω. The chemical
// potentials are written with the excess terms collected,
//   μA = GA + R·T·ln(1−x) + x²·[Ω − (1−x)·Ω′],
//   μB = GB + R·T·ln x + (1−x)²·[Ω + x·Ω′],
// and the derivatives of h are polynomials:
//   h′ = (1−2x)·Ω + x(1−x)·Ω′, h″ = −2Ω + 2(1−2x)·Ω′ + x(1−x)·Ω″,
//   h‴ = −6Ω′ + 3(1−2x)·Ω″, h⁗ = −12·Ω″.
// Special cases: at x = 0 or 1 exactly x·ln x is taken as 0 and the
// logarithms are −inf, so G is GA or GB and the derivatives are infinite.
// Accuracy: a few ulps of the largest term; x and 1 − x are carried apart so
// that neither loses digits near its end.

Composition Composition::from_x(double x) {
  Composition c;
  c.x = x;
  c.y = 1.0 - x;
  c.ln_x = std::log(x);
  c.ln_y = std::log1p(-x);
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

namespace {
PhaseAtT of_model(const CompoundEnergy& phase, ModelCurve curve) {
  PhaseAtT p;
  p.GA = curve.G_nearest_A();
  p.GB = curve.G_nearest_B();
  p.model = std::make_shared<const ModelCurve>(std::move(curve));
  if (phase.kind() == PhaseKind::compound) p.point = phase.x_min();
  return p;
}

// Steps for the differences of G″ that give a database phase's G‴ and G⁗,
// which only the critical-point solver asks for.
constexpr double kThirdStep = 1e-5;
constexpr double kFourthStep = 1e-4;
}  // namespace

PhaseAtT PhaseAtT::of(const Phase& phase, double T) {
  if (phase.model) return of_model(*phase.model, ModelCurve::at(*phase.model, T));
  return {phase.GA.at(T), phase.GB.at(T), phase.L[0].at(T), phase.L[1].at(T), phase.L[2].at(T), kGasConstant * T, nullptr};
}

PhaseAtT PhaseAtT::slope_at(const Phase& phase, double T) {
  if (phase.model) return of_model(*phase.model, ModelCurve::slope(*phase.model, T));
  return slope_in_T(phase);
}

PhaseAtT PhaseAtT::slope_in_T(const Phase& phase) {
  return {phase.GA.b, phase.GB.b, phase.L[0].b, phase.L[1].b, phase.L[2].b, kGasConstant, nullptr};
}

namespace {
double x_ln_x(double x, double ln_x) { return x == 0.0 ? 0.0 : x * ln_x; }
}  // namespace

double PhaseAtT::G(const Composition& c) const {
  if (model) return model->G(c.x, c.y, c.ln_x, c.ln_y);
  const double entropy = x_ln_x(c.y, c.ln_y) + x_ln_x(c.x, c.ln_x);
  return c.y * GA + c.x * GB + RT * entropy + c.x * c.y * omega(c.x);
}

double PhaseAtT::mu_A(const Composition& c) const {
  if (model) return model->G(c.x, c.y) - c.x * model->G_1(c.x, c.y);
  const double x = c.x;
  return GA + RT * c.ln_y + x * x * (omega(x) - c.y * omega_1(x));
}

double PhaseAtT::mu_B(const Composition& c) const {
  if (model) return model->G(c.x, c.y) + c.y * model->G_1(c.x, c.y);
  const double x = c.x;
  return GB + RT * c.ln_x + c.y * c.y * (omega(x) + x * omega_1(x));
}

double PhaseAtT::G_1(const Composition& c) const {
  if (model) return model->G_1(c.x, c.y);
  const double x = c.x;
  return GB - GA + RT * (c.ln_x - c.ln_y) + (c.y - x) * omega(x) + x * c.y * omega_1(x);
}

double PhaseAtT::G_2(const Composition& c) const {
  if (model) return model->G_2(c.x, c.y);
  const double x = c.x;
  const double h2 = -2.0 * omega(x) + 2.0 * (c.y - x) * omega_1(x) + x * c.y * 2.0 * L3;
  return RT / (x * c.y) + h2;
}

double PhaseAtT::G_3(const Composition& c) const {
  if (model) {
    const double h = kThirdStep;
    return (model->G_2(c.x + h, c.y - h) - model->G_2(c.x - h, c.y + h)) / (2.0 * h);
  }
  const double x = c.x;
  const double h3 = -6.0 * omega_1(x) + 3.0 * (c.y - x) * 2.0 * L3;
  return RT * (1.0 / (c.y * c.y) - 1.0 / (x * x)) + h3;
}

double PhaseAtT::G_4(const Composition& c) const {
  if (model) {
    const double h = kFourthStep;
    return (model->G_2(c.x + h, c.y - h) - 2.0 * model->G_2(c.x, c.y) + model->G_2(c.x - h, c.y + h)) / (h * h);
  }
  const double x = c.x;
  return RT * (2.0 / (x * x * x) + 2.0 / (c.y * c.y * c.y)) - 24.0 * L3;
}

double PhaseAtT::scaled_curvature(const Composition& c) const {
  if (model) return c.x * c.y * model->G_2(c.x, c.y);
  const double x = c.x;
  const double h2 = -2.0 * omega(x) + 2.0 * (c.y - x) * omega_1(x) + x * c.y * 2.0 * L3;
  return RT + x * c.y * h2;
}

}  // namespace equilibrium
