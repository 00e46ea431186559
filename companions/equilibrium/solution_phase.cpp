#include "equilibrium/solution_phase.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "equilibrium/tolerances.h"
#include "equilibrium/site_fractions.h"
#include "equilibrium/sublattice_curve.h"

// Method: with y fixed by x, y = (N·x − b)/a (a the mixing sites, b those of
// B alone), G(x) = F(y)/N and dy/dx = N/a, so G′ = F′/a, G″ = F″·N/a². F is
// the parameters' polynomial, the ideal entropy of the one sublattice and
// the terms beside them (G_mag, Einstein, two-state). G alone, which is most of the envelope's work, leaves out the
// logarithms and polynomials for the slopes and is formed exactly as at()
// forms it; a solution on one sublattice of atoms alone has y = x, and its
// entropy needs no logarithm of its own.
// Special cases: at y = 0 or 1 the slope is infinite and y·ln y is taken as
// 0. A composition more than kSiteFractionRounding outside the range gives
// +∞; one within it is taken at the end.
// Accuracy: a few ulps of the largest term; y and 1 − y are each formed from
// x and 1 − x as given, so neither loses digits near its end.

namespace equilibrium {

bool SolutionPhase::AtTemperature::fractions(double x, double one_minus_x, double& y, double& c) const {
  const SublatticeLayout& p = phase_->layout();
  const double N = p.atoms;
  const double a = p.mixing_sites[0];
  y = (N * x - p.fixed_B) / a;
  c = (N * one_minus_x - p.fixed_A) / a;
  if (y < -kSiteFractionRounding || c < -kSiteFractionRounding) return false;
  y = clamp01(y), c = clamp01(c);
  return true;
}

EnergyAtX SolutionPhase::AtTemperature::at(double x, double one_minus_x) const {
  double y = 0.0, c = 0.0;
  if (!fractions(x, one_minus_x, y, c)) return {std::numeric_limits<double>::infinity()};
  return solution(y, c);
}

double SolutionPhase::AtTemperature::G(double x, double one_minus_x) const {
  double y = 0.0, c = 0.0;
  if (!fractions(x, one_minus_x, y, c)) return std::numeric_limits<double>::infinity();
  const SublatticeLayout& p = phase_->layout();
  const double F = sums_.G.value(y, 0.0) + sums_.RT * p.mixing_sites[0] * mixing_entropy(y, c);
  return (F + sums_.beyond_polynomial(y).v) / p.atoms;
}

double SolutionPhase::AtTemperature::G(double x, double one_minus_x, double ln_x, double ln_one_minus_x) const {
  const SublatticeLayout& p = phase_->layout();
  if (p.fixed_A != 0.0 || p.fixed_B != 0.0) return G(x, one_minus_x);
  if (!(x >= 0.0 && one_minus_x >= 0.0)) return std::numeric_limits<double>::infinity();
  const double a = p.mixing_sites[0];
  const double entropy = (x > 0.0 ? x * ln_x : 0.0) + (one_minus_x > 0.0 ? one_minus_x * ln_one_minus_x : 0.0);
  return (sums_.G.value(x, 0.0) + sums_.RT * a * entropy + sums_.beyond_polynomial(x).v) / a;
}

EnergyAtX SolutionPhase::AtTemperature::solution(double y, double c) const {
  const SublatticeLayout& p = phase_->layout();
  const double N = p.atoms;
  const double a = p.mixing_sites[0];
  const double RT = sums_.RT;
  const std::array<double, 6> P = sums_.G.with_derivatives(y, 0.0);
  const double ln_y = std::log(y), ln_c = std::log(c);
  const double entropy = (y > 0.0 ? y * ln_y : 0.0) + (c > 0.0 ? c * ln_c : 0.0);
  Varying F{P[0] + RT * a * entropy, P[1] + RT * a * (ln_y - ln_c), P[3] + RT * a / (y * c),
            sums_.G_T.value(y, 0.0) + kDatabaseGasConstant * a * entropy};
  const Varying mag = sums_.beyond_polynomial(y);
  F.v += mag.v, F.d1 += mag.d1, F.d2 += mag.d2, F.dT += mag.dT;
  EnergyAtX e;
  e.G = F.v / N;
  e.dG_dx = F.d1 / a;
  e.d2G_dx2 = F.d2 * N / (a * a);
  e.dG_dT = F.dT / N;
  e.site_fractions = {y, 0.0};
  return e;
}

std::unique_ptr<const SublatticePhase::Energy> SolutionPhase::energy_at(double T) const {
  return std::make_unique<const AtTemperature>(at_temperature(T));
}

std::unique_ptr<const PhaseCurve> SolutionPhase::curve_at(double T) const { return weighted_curve_at(*this, T); }
std::unique_ptr<const PhaseCurve> SolutionPhase::slope_at(double T) const { return weighted_slope_at(*this, T); }
PhaseState SolutionPhase::state_at(double x, double T) const { return weighted_state_at(*this, x, T); }
// A solution's energy at T keeps nothing between compositions.
std::unique_ptr<const PhaseStates> SolutionPhase::states_at(double T) const { return weighted_states_at(*this, T); }

}  // namespace equilibrium
