#include "equilibrium/database_phase.h"

namespace equilibrium {

namespace {
// Large enough for the difference to be far above the model's rounding
// (1e-16 of 1e5 J/mol over 2·h), small enough that the cubic error h²·G‴/6
// stays below 1e-7 of the slope.
constexpr double kTemperatureStep = 1e-2;
}  // namespace

ModelCurve ModelCurve::at(const CompoundEnergy& phase, double T) {
  ModelCurve curve;
  curve.phase_ = &phase;
  curve.parts_.emplace_back(1.0, phase.at_temperature(T));
  curve.weight_sum_ = 1.0;
  return curve;
}

ModelCurve ModelCurve::slope(const CompoundEnergy& phase, double T) {
  ModelCurve curve;
  curve.phase_ = &phase;
  const double w = 0.5 / kTemperatureStep;
  curve.parts_.emplace_back(w, phase.at_temperature(T + kTemperatureStep));
  curve.parts_.emplace_back(-w, phase.at_temperature(T - kTemperatureStep));
  curve.weight_sum_ = 0.0;
  return curve;
}

template <typename Part>
double ModelCurve::sum(double x, double one_minus_x, Part part) const {
  double total = 0.0;
  if (phase_->kind() == PhaseKind::compound) {
    const double xc = phase_->x_min();
    for (const auto& [weight, model] : parts_) total += weight * part(model.at(xc, 1.0 - xc), 0.0);
    return total;
  }
  for (const auto& [weight, model] : parts_) total += weight * part(model.at(x, one_minus_x), 0.0);
  return total;
}

double ModelCurve::G(double x, double one_minus_x) const {
  if (phase_->kind() == PhaseKind::compound) {
    const double d = x - phase_->x_min();
    return sum(x, one_minus_x, [](const EnergyAtX& e, double) { return e.G; }) +
           weight_sum_ * kCompoundStiffness * d * d;
  }
  double g = 0.0;
  for (const auto& [weight, model] : parts_) g += weight * model.G(x, one_minus_x);
  return g;
}

double ModelCurve::G(double x, double one_minus_x, double ln_x, double ln_one_minus_x) const {
  if (phase_->kind() == PhaseKind::compound) return G(x, one_minus_x);
  double g = 0.0;
  for (const auto& [weight, model] : parts_) g += weight * model.G(x, one_minus_x, ln_x, ln_one_minus_x);
  return g;
}

double ModelCurve::G_1(double x, double one_minus_x) const {
  if (phase_->kind() == PhaseKind::compound) return weight_sum_ * 2.0 * kCompoundStiffness * (x - phase_->x_min());
  return sum(x, one_minus_x, [](const EnergyAtX& e, double) { return e.dG_dx; });
}

double ModelCurve::G_2(double x, double one_minus_x) const {
  if (phase_->kind() == PhaseKind::compound) return weight_sum_ * 2.0 * kCompoundStiffness;
  return sum(x, one_minus_x, [](const EnergyAtX& e, double) { return e.d2G_dx2; });
}

double ModelCurve::G_nearest_A() const {
  const double x = phase_->x_min();
  return sum(x, 1.0 - x, [](const EnergyAtX& e, double) { return e.G; });
}

double ModelCurve::G_nearest_B() const {
  const double x = phase_->x_max();
  return sum(x, 1.0 - x, [](const EnergyAtX& e, double) { return e.G; });
}

}  // namespace equilibrium
