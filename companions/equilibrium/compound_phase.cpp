#include "equilibrium/compound_phase.h"

#include <limits>

#include "equilibrium/sublattice_curve.h"

// Method: G per mole of atoms is the end member's energy, G_mag and the
// Einstein and two-state terms over the atoms per formula unit, at the one composition x_min; its curve is that
// energy plus kCompoundStiffness·(x − x_min)², whose slope and curvature are
// the parabola's alone (the compound has none of its own).
// Special cases: at any x but x_min, at() gives +∞; the curve's energies at
// both ends of its range are the compound's own.
// Accuracy: that of the end member's function and of G_mag.

namespace equilibrium {

EnergyAtX CompoundPhase::AtTemperature::at(double x, double) const {
  const double N = phase_->layout().atoms;
  EnergyAtX e;
  if (x != phase_->x_min())
    e.G = std::numeric_limits<double>::infinity();
  else
    e.G = sums_.G.value(0.0, 0.0) / N, e.dG_dT = sums_.G_T.value(0.0, 0.0) / N;
  if (e.G != std::numeric_limits<double>::infinity()) {
    const Varying mag = sums_.beyond_polynomial(0.0);
    e.G += mag.v / N;
    e.dG_dT += mag.dT / N;
  }
  return e;
}

namespace {

// Σ weight·(the compound's energy at its point) plus the weights' sum times
// the parabola about the point: the curve at T (weights 1), or its
// T-derivative (weights ±1/(2h), summing to 0).
class Parabola {
 public:
  Parabola(const CompoundPhase& phase, std::vector<std::pair<double, CompoundPhase::AtTemperature>> parts,
           double weight_sum)
      : x_(phase.x_min()), parts_(std::move(parts)), weight_sum_(weight_sum) {}
  static Parabola at(const CompoundPhase& phase, double T) { return {phase, {{1.0, phase.at_temperature(T)}}, 1.0}; }
  static Parabola slope(const CompoundPhase& phase, double T) {
    const double w = 0.5 / kTemperatureStep;
    return {phase,
            {{w, phase.at_temperature(T + kTemperatureStep)}, {-w, phase.at_temperature(T - kTemperatureStep)}},
            0.0};
  }

  double G(double x, double) const {
    const double d = x - x_;
    return own_G() + weight_sum_ * kCompoundStiffness * d * d;
  }
  double G(double x, double one_minus_x, double, double) const { return G(x, one_minus_x); }
  double G_1(double x, double) const { return weight_sum_ * 2.0 * kCompoundStiffness * (x - x_); }
  double G_2(double, double) const { return weight_sum_ * 2.0 * kCompoundStiffness; }
  double G_nearest_A() const { return own_G(); }
  double G_nearest_B() const { return own_G(); }

 private:
  double own_G() const {
    double total = 0.0;
    for (const auto& [weight, model] : parts_) total += weight * model.at(x_, 1.0 - x_).G;
    return total;
  }
  double x_;
  std::vector<std::pair<double, CompoundPhase::AtTemperature>> parts_;
  double weight_sum_;
};

}  // namespace

std::unique_ptr<const SublatticePhase::Energy> CompoundPhase::energy_at(double T) const {
  return std::make_unique<const AtTemperature>(at_temperature(T));
}

std::unique_ptr<const PhaseCurve> CompoundPhase::curve_at(double T) const {
  return std::make_unique<const SublatticeCurve<Parabola>>(Parabola::at(*this, T), x_min());
}

std::unique_ptr<const PhaseCurve> CompoundPhase::slope_at(double T) const {
  return std::make_unique<const SublatticeCurve<Parabola>>(Parabola::slope(*this, T), x_min());
}

// ∂G/∂T at the compound's own point, wherever x is.
PhaseState CompoundPhase::state_at(double x, double T) const { return states_at(T)->at(x); }
std::unique_ptr<const PhaseStates> CompoundPhase::states_at(double T) const {
  return std::make_unique<const KeptStates<CompoundPhase, Parabola>>(*this, T, x_min());
}

// A compound exists at its own composition only, which the grid must hold.
std::vector<double> CompoundPhase::grid_compositions() const {
  std::vector<double> grid;
  for (double x : ordered_compositions())
    if (x > 0.0 && x < 1.0) grid.push_back(x);
  return grid;
}

}  // namespace equilibrium
