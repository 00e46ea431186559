#include "equilibrium/database_phase_model.h"

#include <cmath>

#include "equilibrium/database_phase.h"

namespace equilibrium {

namespace {
constexpr double kTemperatureStep = 1e-2;  // K
}  // namespace

double DatabasePhase::G_T(double x, double T) const {
  if (energy_->kind() == PhaseKind::compound) x = energy_->x_min();
  return energy_->at_temperature(T).at(x, 1.0 - x).dG_dT;
}

PhaseState DatabasePhase::at(double x, double T) const {
  const double y = 1.0 - x;
  const ModelCurve now = ModelCurve::at(*energy_, T);
  const double h = kTemperatureStep;
  PhaseState s;
  s.G = now.G(x, y);
  s.G_x = now.G_1(x, y);
  s.G_xx = now.G_2(x, y);
  s.G_T = G_T(x, T);
  s.G_xT = ModelCurve::slope(*energy_, T).G_1(x, y);
  s.G_TT = (G_T(x, T + h) - G_T(x, T - h)) / (2.0 * h);
  // A compound's parabola is finite everywhere; a solution's slope is
  // infinite at a pure end, where only the present component's potential is.
  const bool point = energy_->kind() == PhaseKind::compound;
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

}  // namespace equilibrium
