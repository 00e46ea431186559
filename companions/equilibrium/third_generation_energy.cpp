#include "equilibrium/third_generation_energy.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Method: each term u(q) is written in forms that stay finite at both ends
// of its argument, then joined to q's derivatives by the chain rule:
// d1 = u′·q1, d2 = u″·q1² + u′·q2, dT = ∂u/∂T + u′·qT. With z = θ/T,
//   u′ = 3R/(e^z − 1), u″ = −3R/(T·(e^z − 1)·(1 − e^−z)),
//   ∂u/∂T = 3R·ln(1 − e^−z) − 3R·z/(e^z − 1);
// with w = G_d/(R·T) and s = 1/(1 + e^w),
//   u = −R·T·(max(−w, 0) + ln(1 + e^−|w|)), u′ = s, u″ = −s·(1 − s)/(R·T),
//   ∂u/∂T = −R·ln(1 + e^−w) − R·w·s.
// Special cases: z → ∞ (θ ≫ T) gives 0 for all, z → 0 gives u → 3RT·ln z
// (finite for every θ > 0); |w| large gives u → min(G_d, 0) without
// overflow.
// Accuracy: a few ulps: expm1 and log1p keep the digits where e^−z or e^−w
// is small or near 1.

namespace equilibrium {

namespace {

Varying chained(double u, double u1, double u2, double uT, const Varying& q) {
  return {u, u1 * q.d1, u2 * q.d1 * q.d1 + u1 * q.d2, uT + u1 * q.dT};
}

}  // namespace

Varying einstein_energy(double T, double R, const Varying& theta) {
  if (!(theta.v > 0.0)) return {};
  const double z = theta.v / T;
  const double up = std::expm1(z);      // e^z − 1
  const double down = -std::expm1(-z);  // 1 − e^−z
  const double log_down = std::log1p(-std::exp(-z));
  const double u = 3.0 * R * T * log_down;
  const double u1 = 3.0 * R / up;
  const double u2 = -3.0 * R / (T * up * down);
  // z/(e^z − 1) as z·e^−z/(1 − e^−z): finite where e^z overflows.
  const double uT = 3.0 * R * log_down - 3.0 * R * z * std::exp(-z) / down;
  return chained(u, u1, u2, uT, theta);
}

Varying two_state_energy(double T, double R, const Varying& gd) {
  const double RT = R * T;
  const double w = gd.v / RT;
  const double softplus = std::max(-w, 0.0) + std::log1p(std::exp(-std::abs(w)));  // ln(1 + e^−w)
  const double s = w > 0.0 ? std::exp(-w) / (1.0 + std::exp(-w)) : 1.0 / (1.0 + std::exp(w));
  const double u = -RT * softplus;
  const double u1 = s;
  const double u2 = -s * (1.0 - s) / RT;
  const double uT = -R * softplus - R * w * s;
  return chained(u, u1, u2, uT, gd);
}

Varying exponential(const Varying& L) {
  const double e = std::exp(L.v);
  return {e, e * L.d1, e * (L.d2 + L.d1 * L.d1), e * L.dT};
}

EinsteinForm einstein_form(const tdb::PhaseDescription& phase) {
  bool theta = false, log_theta = false;
  for (const tdb::PhaseParameter& p : phase.parameters) {
    theta = theta || p.quantity == tdb::PhaseQuantity::einstein_temperature;
    log_theta = log_theta || p.quantity == tdb::PhaseQuantity::log_einstein_temperature;
  }
  if (theta && log_theta)
    throw std::invalid_argument(phase.name + ": an Einstein temperature given both as THETA and as LNTH");
  return theta ? EinsteinForm::theta : log_theta ? EinsteinForm::log_theta : EinsteinForm::none;
}

}  // namespace equilibrium
