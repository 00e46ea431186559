// The magnetic ordering energy and its derivatives, in closed form.
#include "equilibrium/magnetic_energy.h"

#include <cmath>

namespace equilibrium {

MagneticFunction magnetic_function(double tau, double p) {
  if (!std::isfinite(tau)) return {};
  const double D = 518.0 / 1125.0 + (11692.0 / 15975.0) * (1.0 / p - 1.0);
  if (tau <= 1.0) {
    const double A = 79.0 / (140.0 * p);
    const double K = (474.0 / 497.0) * (1.0 / p - 1.0);
    const double t2 = tau * tau, t3 = t2 * tau, t6 = t3 * t3, t9 = t6 * t3, t12 = t6 * t6, t15 = t12 * t3;
    const double g = 1.0 - (A / tau + K * (t3 / 6.0 + t9 / 135.0 + t15 / 600.0)) / D;
    const double dg = -(-A / t2 + K * (t2 / 2.0 + t9 / tau / 15.0 + t15 / tau / 40.0)) / D;
    const double d2g = -(2.0 * A / t3 + K * (tau + 8.0 * t9 / t2 / 15.0 + 14.0 * t15 / t2 / 40.0)) / D;
    return {g, dg, d2g};
  }
  const double i = 1.0 / tau;
  const double i5 = std::pow(i, 5), i15 = std::pow(i, 15), i25 = std::pow(i, 25);
  const double g = -(i5 / 10.0 + i15 / 315.0 + i25 / 1500.0) / D;
  const double dg = (i5 / 2.0 + i15 / 21.0 + i25 / 60.0) * i / D;
  const double d2g = -(3.0 * i5 + (16.0 / 21.0) * i15 + (26.0 / 60.0) * i25) * i * i / D;
  return {g, dg, d2g};
}

// Method: G = RT·B·g(τ) with B = ln(1 + β), τ = T/Tc; the chain rule twice
// in the composition variable, once in T.
Varying magnetic_energy(double T, double RT, double R, const Varying& Tc, const Varying& beta, double p) {
  if (!(Tc.v > 0.0) || !(beta.v > 0.0)) return {};
  const double tau = T / Tc.v;
  const MagneticFunction m = magnetic_function(tau, p);
  const double B = std::log1p(beta.v);
  const double B1 = beta.d1 / (1.0 + beta.v);
  const double B2 = beta.d2 / (1.0 + beta.v) - B1 * B1;
  const double BT = beta.dT / (1.0 + beta.v);
  const double tau1 = -tau * Tc.d1 / Tc.v;
  const double tau2 = -tau * Tc.d2 / Tc.v + 2.0 * tau * Tc.d1 * Tc.d1 / (Tc.v * Tc.v);
  const double tauT = 1.0 / Tc.v - tau * Tc.dT / Tc.v;
  Varying G;
  G.v = RT * B * m.g;
  G.d1 = RT * (B1 * m.g + B * m.dg * tau1);
  G.d2 = RT * (B2 * m.g + 2.0 * B1 * m.dg * tau1 + B * (m.d2g * tau1 * tau1 + m.dg * tau2));
  G.dT = R * B * m.g + RT * (BT * m.g + B * m.dg * tauT);
  return G;
}

}  // namespace equilibrium
