// A database phase's curve at one temperature, in the terms the envelope and
// the solvers ask of every phase (phase_curve.h), made from the phase's
// energy at one or more temperatures: a weighted sum, so that the same
// object also gives a temperature derivative (a central difference). The
// state at a point (x, T) for the point calculations comes from the same
// curves. Shared by the database models; each instantiates it with its own
// energy type, so that no call in the curve is virtual.
//
// Method: G, G′ and G″ are the model's own; G‴ and G⁗ are central
// differences of G″ over kThirdStep and kFourthStep (only the critical-point
// solver asks for them). ∂G/∂T is the model's own derivative at fixed x (at a
// phase's internal minimum the site fractions' own change does not enter,
// their derivative of G being 0). ∂²G/∂x∂T and ∂²G/∂T² are central
// differences of analytic first derivatives over ±kTemperatureStep.
// Special cases: at x = 0 (or 1) in a phase that reaches it the minor
// component's potential is −∞ and the other's is G. Outside the phase's range
// G is +∞. Across a break of a piecewise function in T the differences mix
// the two pieces within ±h.
// Accuracy: kTemperatureStep is large enough for the difference to be far
// above the model's rounding (1e-16 of 1e5 J/mol over 2·h), small enough that
// the cubic error h²·G‴/6 stays below 1e-7 of the slope: the rounding of a
// slope of ~100 J/(mol·K) over 2·h is below 1e-11, the h² term below 1e-8
// of Cp.
//
// Units: x the mole fraction of B, T in K, energies J/mol per mole of atoms.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "equilibrium/tolerances.h"
#include "equilibrium/phase_curve.h"
#include "equilibrium/phase_model.h"
#include "equilibrium/sublattice_phase.h"

namespace equilibrium {

// Σ weight·(the model's energy at one temperature), for a model whose G is
// the energy's own G: a solution, a phase with two mixing sublattices.
// Energy: SublatticePhase::Energy's members, called without a virtual call.
template <typename Energy>
class WeightedEnergies {
 public:
  template <typename Phase>
  static WeightedEnergies at(const Phase& phase, double T) {
    WeightedEnergies w(phase);
    w.parts_.emplace_back(1.0, phase.at_temperature(T));
    w.weight_sum_ = 1.0;
    return w;
  }
  template <typename Phase>
  static WeightedEnergies slope(const Phase& phase, double T) {
    WeightedEnergies w(phase);
    const double h = kTemperatureStep;
    w.parts_.emplace_back(0.5 / h, phase.at_temperature(T + h));
    w.parts_.emplace_back(-(0.5 / h), phase.at_temperature(T - h));
    w.weight_sum_ = 0.0;
    return w;
  }

  double G(double x, double one_minus_x) const {
    double g = 0.0;
    for (const auto& [weight, model] : parts_) g += weight * model.G(x, one_minus_x);
    return g;
  }
  double G(double x, double one_minus_x, double ln_x, double ln_one_minus_x) const {
    double g = 0.0;
    for (const auto& [weight, model] : parts_) g += weight * model.G(x, one_minus_x, ln_x, ln_one_minus_x);
    return g;
  }
  double G_1(double x, double one_minus_x) const { return sum(x, one_minus_x, &EnergyAtX::dG_dx); }
  double G_2(double x, double one_minus_x) const { return sum(x, one_minus_x, &EnergyAtX::d2G_dx2); }
  double x_min() const { return x_min_; }
  double x_max() const { return x_max_; }
  double G_nearest_A() const { return sum(x_min_, 1.0 - x_min_, &EnergyAtX::G); }
  double G_nearest_B() const { return sum(x_max_, 1.0 - x_max_, &EnergyAtX::G); }

 private:
  explicit WeightedEnergies(const SublatticePhase& phase) : x_min_(phase.x_min()), x_max_(phase.x_max()) {}
  double sum(double x, double one_minus_x, double EnergyAtX::*part) const {
    double total = 0.0;
    for (const auto& [weight, model] : parts_) total += weight * (model.at(x, one_minus_x).*part);
    return total;
  }

  double x_min_ = 0.0, x_max_ = 0.0;
  std::vector<std::pair<double, Energy>> parts_;  // weight, model
  double weight_sum_ = 0.0;
};

// A database phase's PhaseCurve from its Shape (WeightedEnergies, or a
// compound's parabola): G, G′ and G″ at x and 1 − x, and the energies at the
// ends of its range.
template <typename Shape>
class SublatticeCurve final : public Batched<SublatticeCurve<Shape>> {
 public:
  SublatticeCurve(Shape shape, std::optional<double> point) : shape_(std::move(shape)), point_(point) {}

  double G(const Composition& c) const override { return shape_.G(c.x, c.y, c.ln_x, c.ln_y); }
  double mu_A(const Composition& c) const override { return shape_.G(c.x, c.y) - c.x * shape_.G_1(c.x, c.y); }
  double mu_B(const Composition& c) const override { return shape_.G(c.x, c.y) + c.y * shape_.G_1(c.x, c.y); }
  double G_1(const Composition& c) const override { return shape_.G_1(c.x, c.y); }
  double G_2(const Composition& c) const override { return shape_.G_2(c.x, c.y); }
  double G_3(const Composition& c) const override {
    const double h = kThirdStep;
    return (shape_.G_2(c.x + h, c.y - h) - shape_.G_2(c.x - h, c.y + h)) / (2.0 * h);
  }
  double G_4(const Composition& c) const override {
    const double h = kFourthStep;
    return (shape_.G_2(c.x + h, c.y - h) - 2.0 * shape_.G_2(c.x, c.y) + shape_.G_2(c.x - h, c.y + h)) / (h * h);
  }
  double scaled_curvature(const Composition& c) const override { return c.x * c.y * shape_.G_2(c.x, c.y); }
  double G_end_A() const override { return shape_.G_nearest_A(); }
  double G_end_B() const override { return shape_.G_nearest_B(); }
  double energy_scale(double largest) const override {
    for (double value : {G_end_A(), G_end_B(), 0.0, 0.0, 0.0}) largest = std::max(largest, std::fabs(value));
    return largest;
  }
  std::optional<double> point() const override { return point_; }
  // A compound's parabola spans every x; the solvers hold it at its point.
  double x_lowest() const override {
    if constexpr (requires { shape_.x_min(); })
      return shape_.x_min();
    else
      return 0.0;
  }
  double x_highest() const override {
    if constexpr (requires { shape_.x_max(); })
      return shape_.x_max();
    else
      return 1.0;
  }
  bool keeps_minor_fraction() const override { return false; }
  const Shape& shape() const { return shape_; }

 private:
  Shape shape_;
  std::optional<double> point_;
};

// The state at (x, T) from the phase's curve and slope curve at T (Shape's
// G, G_1), and `G_T(x, T)`, the model's own ∂G/∂T at fixed x. A point
// phase's parabola is finite everywhere; a curve's slope is infinite at a
// pure end, where only the present component's potential is.
template <typename Shape, typename GT>
PhaseState sublattice_state(const Shape& now, const Shape& slope, GT G_T, bool point, double x, double T) {
  const double y = 1.0 - x;
  const double h = kTemperatureStep;
  PhaseState s;
  s.G = now.G(x, y);
  s.G_x = now.G_1(x, y);
  s.G_xx = now.G_2(x, y);
  s.G_T = G_T(x, T);
  s.G_xT = slope.G_1(x, y);
  s.G_TT = (G_T(x, T + h) - G_T(x, T - h)) / (2.0 * h);
  if (!point && x == 0.0) {
    s.mu_A = s.G, s.mu_B = -INFINITY;
    s.mu_A_T = s.G_T, s.mu_B_T = NAN;
  } else if (!point && x == 1.0) {
    s.mu_A = -INFINITY, s.mu_B = s.G;
    s.mu_A_T = NAN, s.mu_B_T = s.G_T;
  } else {
    s.mu_A = s.G - x * s.G_x;
    s.mu_B = s.G + y * s.G_x;
    s.mu_A_T = s.G_T - x * s.G_xT;
    s.mu_B_T = s.G_T + y * s.G_xT;
  }
  return s;
}

// curve_at, slope_at and state_at of a model whose G is its energy's own.
template <typename Phase>
std::unique_ptr<const PhaseCurve> weighted_curve_at(const Phase& phase, double T) {
  using Shape = WeightedEnergies<typename Phase::AtTemperature>;
  return std::make_unique<const SublatticeCurve<Shape>>(Shape::at(phase, T), std::nullopt);
}
template <typename Phase>
std::unique_ptr<const PhaseCurve> weighted_slope_at(const Phase& phase, double T) {
  using Shape = WeightedEnergies<typename Phase::AtTemperature>;
  return std::make_unique<const SublatticeCurve<Shape>>(Shape::slope(phase, T), std::nullopt);
}
// The states at one temperature: the curve, the slope curve and the
// energies at T and T ± kTemperatureStep, made once. Kept for many
// compositions only by a model whose energy at T holds nothing that changes
// with x; one whose search starts where the last one ended makes one per
// state, so that a state does not depend on the one asked before it.
// `point`: a compound's composition, where its ∂G/∂T is taken whatever x is.
template <typename Phase, typename Shape>
class KeptStates final : public PhaseStates {
 public:
  KeptStates(const Phase& phase, double T, std::optional<double> point)
      : curve_(std::make_shared<const SublatticeCurve<Shape>>(Shape::at(phase, T), point)),
        slope_(std::make_shared<const SublatticeCurve<Shape>>(Shape::slope(phase, T), point)),
        at_T_(phase.at_temperature(T)),
        above_(phase.at_temperature(T + kTemperatureStep)),
        below_(phase.at_temperature(T - kTemperatureStep)),
        T_(T),
        point_(point) {}

  PhaseState at(double x) const override {
    const auto G_T = [&](double at_x, double at_T) {
      const auto& energy = at_T == T_ ? at_T_ : at_T > T_ ? above_ : below_;
      const double on = point_.value_or(at_x);
      return energy.at(on, 1.0 - on).dG_dT;
    };
    return sublattice_state(curve_->shape(), slope_->shape(), G_T, point_.has_value(), x, T_);
  }
  std::shared_ptr<const PhaseCurve> curve() const override { return curve_; }
  std::shared_ptr<const PhaseCurve> slope() const override { return slope_; }

 private:
  std::shared_ptr<const SublatticeCurve<Shape>> curve_, slope_;
  typename Phase::AtTemperature at_T_, above_, below_;
  double T_;
  std::optional<double> point_;
};

template <typename Phase>
std::unique_ptr<const PhaseStates> weighted_states_at(const Phase& phase, double T) {
  using Shape = WeightedEnergies<typename Phase::AtTemperature>;
  return std::make_unique<const KeptStates<Phase, Shape>>(phase, T, std::nullopt);
}
template <typename Phase>
PhaseState weighted_state_at(const Phase& phase, double x, double T) {
  return weighted_states_at(phase, T)->at(x);
}

}  // namespace equilibrium
