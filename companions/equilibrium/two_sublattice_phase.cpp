#include "equilibrium/two_sublattice_phase.h"

#include <cmath>
#include <limits>

#include "equilibrium/polynomial.h"
#include "equilibrium/site_fractions.h"
#include "equilibrium/sublattice_curve.h"

// Method: at each x the site fractions take the global minimum of the energy
// on their line (site_fraction_minimum.h). With t the free fraction,
// f(x, t) = F(t, y2(x, t)): G′ = f_x/N and, the minimum moving with x,
// G″ = (f_xx − f_xt²/f_tt)/N = (dy2/dx)²·(F11·F22 − F12²)/(f_tt·N). The
// entropy's second derivative along a line is
// R·T·a1·(1/(y1·(1−y1)) + k/(y2·(1−y2))), never below R·T·a1·4·(1 + k):
// with a lower bound of the polynomial's, it tells once per temperature
// whether every line is convex.
// Special cases: x outside the range gives +∞; a line of one point (a corner
// of the site-fraction square) has G″ = f_xx/N.
// Accuracy: that of the minimiser's site fractions; G at a minimum is
// insensitive to their error to first order.

namespace equilibrium {

TwoSublatticePhase::AtTemperature::AtTemperature(const TwoSublatticePhase& phase, SublatticeSums sums)
    : phase_(&phase), sums_(std::move(sums)) {
  const std::array<double, 2>& sites = phase.layout().mixing_sites;
  const double k = sites[0] / sites[1];
  // (α − k·t)^j = Σ_m C(j, m)·(−k·t)^m·α^(j−m): the term of t^(i+m) and α^(j−m).
  const Polynomial2& G = sums_.G;
  for (std::size_t i = 0; i < G.c.size(); ++i)
    for (std::size_t j = 0; j < G.c[i].size(); ++j) {
      double binomial = 1.0, power = 1.0;  // C(j, m), (−k)^m
      for (std::size_t m = 0; m <= j; ++m) {
        if (along_.size() <= i + m) along_.resize(i + m + 1);
        std::vector<double>& row = along_[i + m];
        if (row.size() <= j - m) row.resize(j - m + 1, 0.0);
        row[j - m] += G.c[i][j] * binomial * power;
        binomial = binomial * double(j - m) / double(m + 1);
        power *= -k;
      }
    }
  convex_along_lines_ = least_curvature_along(G.c, k) + sums_.RT * sites[0] * 4.0 * (1.0 + k) > 0.0;
}

EnergyAtX TwoSublatticePhase::AtTemperature::at(double x, double one_minus_x) const {
  if (x != last_x_ || one_minus_x != last_one_minus_x_) {
    last_ = two_sublattices(minimum_on_line(x, one_minus_x));
    last_x_ = x, last_one_minus_x_ = one_minus_x;
  }
  return last_;
}

double TwoSublatticePhase::AtTemperature::G(double x, double one_minus_x) const {
  const SublatticeLayout& p = phase_->layout();
  if (x == last_x_ && one_minus_x == last_one_minus_x_) return last_.G;
  const LineMinimum& q = minimum_on_line(x, one_minus_x);
  if (q.outside) return std::numeric_limits<double>::infinity();
  const double entropy =
      p.mixing_sites[0] * mixing_entropy(q.y1, q.c1) + p.mixing_sites[1] * mixing_entropy(q.y2, q.c2);
  return (sums_.G.value(q.y1, q.y2) + sums_.RT * entropy) / p.atoms;
}

const LineMinimum& TwoSublatticePhase::AtTemperature::minimum_on_line(double x, double one_minus_x) const {
  if (x != minimum_x_ || one_minus_x != minimum_one_minus_x_) {
    const SublatticeLayout& p = phase_->layout();
    const SiteFractionProblem problem{p.atoms,  p.mixing_sites[0], p.mixing_sites[1], p.fixed_A,          p.fixed_B,
                                      sums_.RT, &sums_.G,          &along_,           convex_along_lines_};
    minimum_ = minimise_site_fractions(problem, x, one_minus_x, last_root_);
    minimum_x_ = x, minimum_one_minus_x_ = one_minus_x;
  }
  return minimum_;
}

EnergyAtX TwoSublatticePhase::AtTemperature::two_sublattices(const LineMinimum& q) const {
  if (q.outside) return {std::numeric_limits<double>::infinity()};
  const SublatticeLayout& p = phase_->layout();
  const double N = p.atoms;
  const double a1 = p.mixing_sites[0], a2 = p.mixing_sites[1];
  const double k = a1 / a2;
  const double RT = sums_.RT;
  const std::array<double, 6> P = sums_.G.with_derivatives(q.y1, q.y2);
  const double ln_y2 = std::log(q.y2), ln_c2 = std::log(q.c2);
  const double entropy =
      a1 * mixing_entropy(q.y1, q.c1) + a2 * ((q.y2 > 0.0 ? q.y2 * ln_y2 : 0.0) + (q.c2 > 0.0 ? q.c2 * ln_c2 : 0.0));
  const double F2 = P[2] + RT * a2 * (ln_y2 - ln_c2);
  const double F11 = P[3] + RT * a1 / (q.y1 * q.c1);
  const double F12 = P[4];
  const double F22 = P[5] + RT * a2 / (q.y2 * q.c2);
  const double dy2_dx = N / a2;
  const double f_xx = F22 * dy2_dx * dy2_dx;
  const double f_tt = F11 - 2.0 * k * F12 + k * k * F22;
  EnergyAtX e;
  e.G = (P[0] + RT * entropy) / N;
  e.dG_dx = F2 / a2;
  // f_xx − f_xt²/f_tt, formed as (dy2/dx)²·(F11·F22 − F12²)/f_tt: near an
  // end member both minor fractions are tiny, F11 and F22 huge, and the
  // direct form loses all of G″ to the cancellation of k²·F22² terms.
  e.d2G_dx2 = q.free ? dy2_dx * dy2_dx * (F11 * F22 - F12 * F12) / f_tt / N : f_xx / N;
  e.dG_dT = (sums_.G_T.value(q.y1, q.y2) + kDatabaseGasConstant * entropy) / N;
  e.site_fractions = {q.y1, q.y2};
  return e;
}

std::unique_ptr<const SublatticePhase::Energy> TwoSublatticePhase::energy_at(double T) const {
  return std::make_unique<const AtTemperature>(at_temperature(T));
}

std::unique_ptr<const PhaseCurve> TwoSublatticePhase::curve_at(double T) const { return weighted_curve_at(*this, T); }
std::unique_ptr<const PhaseCurve> TwoSublatticePhase::slope_at(double T) const { return weighted_slope_at(*this, T); }
PhaseState TwoSublatticePhase::state_at(double x, double T) const { return weighted_state_at(*this, x, T); }

// The ordered compositions, and half decades about each: the phase's G bends
// so sharply there that a tangent from a grid point a thousandth away need
// not converge.
std::vector<double> TwoSublatticePhase::grid_compositions() const { return bends_about(ordered_compositions()); }

}  // namespace equilibrium
