#include "equilibrium/point_equilibrium.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "equilibrium/tolerances.h"

// Method: the envelope at T (lower_envelope.h) gives the stable phases from
// x = 0 to 1; x falls in a single-phase range or inside a tie-line, where the
// lever rule gives the amounts. The chemical potentials are those of any
// phase present (equal across a tie-line to the solver's accuracy).
// The mixture's Cp in a two-phase field is dH/dT at fixed overall x: the
// tie-line's ends move with T as the implicit derivative of
//   μA_a(x_a, T) = μA_b(x_b, T),  μB_a(x_a, T) = μB_b(x_b, T),
// whose matrix in (x_a, x_b) has the determinant G″_a·G″_b·(x_a − x_b), and
// the lever-rule amounts move with them. Every term is analytic.
// Special cases: at x = 0 (or 1) μB (or μA) is −inf and its activity 0. On a
// three-phase invariant line the amounts, H, S and Cp of the mixture are open
// (NaN); G and the potentials are not.

namespace equilibrium {

namespace {

constexpr double kOpen = std::numeric_limits<double>::quiet_NaN();

Properties properties_of(const PhaseState& s, double T) { return {s.G, s.H(T), s.S(), s.Cp(T)}; }

}  // namespace

PointCalculator::PointCalculator(EnvelopeSolver& solver, std::span<const Invariant> invariants)
    : solver_(solver), phases_(solver.models()), invariants_(invariants) {}

int PointCalculator::stable_pure_phase(double T, double x) const {
  int best = 1;
  for (std::size_t p = 1; p < phases_.size(); ++p)
    if (phases_[p]->state_at(x, T).G < phases_[std::size_t(best - 1)]->state_at(x, T).G) best = int(p + 1);
  return best;
}

const Invariant* PointCalculator::invariant_at(double T, double x) const {
  for (const Invariant& invariant : invariants_) {
    if (invariant.phases.size() != 3 || !(std::fabs(invariant.T - T) <= kOnInvariant)) continue;
    const auto [lo, hi] = std::minmax_element(invariant.compositions.begin(), invariant.compositions.end());
    if (x >= *lo && x <= *hi) return &invariant;
  }
  return nullptr;
}

std::vector<PhaseAtPoint> PointCalculator::phases_at(const Envelope& envelope, double x) const {
  for (std::size_t k = 0; k < envelope.phases.size(); ++k) {
    const double from = k == 0 ? 0.0 : envelope.tielines[k - 1].x_b;
    const double to = k + 1 == envelope.phases.size() ? 1.0 : envelope.tielines[k].x_a;
    if (x >= from && x <= to) return {{envelope.phases[k], x, 1.0, {}}};
    if (k + 1 < envelope.phases.size() && x < envelope.tielines[k].x_b) {
      const TieLine& t = envelope.tielines[k];
      const double b = (x - t.x_a) / (t.x_b - t.x_a);
      return {{t.phase_a, t.x_a, 1.0 - b, {}}, {t.phase_b, t.x_b, b, {}}};
    }
  }
  return {};
}

PointEquilibrium PointCalculator::at(double T, double x, std::optional<std::array<int, 2>> reference) const {
  PointEquilibrium point;
  point.T = T;
  point.x = x;
  point.reference = reference.value_or(std::array<int, 2>{stable_pure_phase(T, 0.0), stable_pure_phase(T, 1.0)});
  const auto state = [&](int phase, double at_x) { return phases_[std::size_t(phase - 1)]->state_at(at_x, T); };

  std::vector<PhaseState> states;
  if (const Invariant* invariant = invariant_at(T, x)) {
    point.invariant = invariant->kind;
    for (std::size_t k = 0; k < 3; ++k) {
      point.phases.push_back({invariant->phases[k], invariant->compositions[k], kOpen, {}});
      states.push_back(state(invariant->phases[k], invariant->compositions[k]));
    }
  } else {
    point.phases = phases_at(solver_.at(T), x);
    for (const PhaseAtPoint& p : point.phases) states.push_back(state(p.phase, p.x));
  }
  for (std::size_t k = 0; k < states.size(); ++k) point.phases[k].properties = properties_of(states[k], T);

  // The potentials of the phase richest in the component, which is finite
  // where the alloy holds any of it. A compound's own slope at its point
  // is not the line's: the next phase that is a curve gives it, and between
  // two compounds alone the chord does.
  std::vector<std::size_t> curves;
  for (std::size_t k = 0; k < states.size(); ++k)
    if (!phases_[std::size_t(point.phases[k].phase - 1)]->is_point()) curves.push_back(k);
  if (!curves.empty()) {
    point.mu_A = states[curves.front()].mu_A;
    point.mu_B = states[curves.back()].mu_B;
  } else if (states.size() >= 2) {
    const PhaseAtPoint &a = point.phases.front(), &b = point.phases.back();
    const double slope = (states.back().G - states.front().G) / (b.x - a.x);
    point.mu_A = states.front().G - a.x * slope;
    point.mu_B = states.front().G + (1.0 - a.x) * slope;
  } else {
    point.mu_A = states.front().mu_A;
    point.mu_B = states.back().mu_B;
  }
  const auto RT = [&](int phase) { return phases_[std::size_t(phase - 1)]->gas_constant() * T; };
  point.a_A = std::exp((point.mu_A - state(point.reference[0], 0.0).G) / RT(point.reference[0]));
  point.a_B = std::exp((point.mu_B - state(point.reference[1], 1.0).G) / RT(point.reference[1]));

  Properties& m = point.mixture;
  if (point.invariant) {
    m = {(1.0 - x) * point.mu_A + x * point.mu_B, kOpen, kOpen, kOpen};
    return point;
  }
  m = {0.0, 0.0, 0.0, 0.0};
  for (const PhaseAtPoint& p : point.phases) {
    m.G += p.amount * p.properties.G;
    m.H += p.amount * p.properties.H;
    m.S += p.amount * p.properties.S;
    m.Cp += p.amount * p.properties.Cp;
  }
  if (point.phases.size() == 2) {
    const PhaseState& a = states[0];
    const PhaseState& b = states[1];
    const double xa = point.phases[0].x, xb = point.phases[1].x;
    // J·(dxa, dxb) = −(∂F/∂T) for F = (μA_a − μA_b, μB_a − μB_b).
    const double j11 = -xa * a.G_xx, j12 = xb * b.G_xx;
    const double j21 = (1.0 - xa) * a.G_xx, j22 = -(1.0 - xb) * b.G_xx;
    const double r1 = -(a.mu_A_T - b.mu_A_T), r2 = -(a.mu_B_T - b.mu_B_T);
    const double det = j11 * j22 - j12 * j21;
    const double dxa = (r1 * j22 - j12 * r2) / det;
    const double dxb = (j11 * r2 - r1 * j21) / det;
    const double width = xb - xa;
    const double dfb = (-dxa * width - (x - xa) * (dxb - dxa)) / (width * width);
    const double dHa = (a.G_x - T * a.G_xT) * dxa - T * a.G_TT;
    const double dHb = (b.G_x - T * b.G_xT) * dxb - T * b.G_TT;
    m.Cp = -dfb * a.H(T) + dfb * b.H(T) + point.phases[0].amount * dHa + point.phases[1].amount * dHb;
  }
  return point;
}

}  // namespace equilibrium
