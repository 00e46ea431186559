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
// taken in the logits u of both ends (dμA/du = −x·S, dμB/du = (1−x)·S with
// S = x·(1−x)·G″, finite at the ends), whose matrix has the determinant
// S_a·S_b·(x_a − x_b); dx = x·(1−x)·du, and the lever-rule amounts move with
// them. Every term is analytic, and none is infinite at an end that has
// rounded to 0 or 1 in x: such an end does not move.
// Special cases: at x = 0 (or 1) μB (or μA) is −inf and its activity 0. On a
// three-phase invariant line the amounts, H, S and Cp of the mixture are open
// (NaN); G and the potentials are not.

namespace equilibrium {

namespace {

constexpr double kOpen = std::numeric_limits<double>::quiet_NaN();

Properties properties_of(const PhaseState& s, double T) { return {s.G, s.H(T), s.S(), s.Cp(T)}; }

// A phase's composition with its complement to the digits the tie-line kept.
Composition composition_of(const PhaseAtPoint& p) {
  if (std::isnan(p.y)) return Composition::from_x(p.x);
  return Composition::from_x_and_complement(p.x, p.y);
}

// dH/dT of the mixture at fixed overall x in a two-phase field.
double two_phase_Cp(const PhaseStates& phase_a, const PhaseStates& phase_b, const PhaseAtPoint& a,
                    const PhaseAtPoint& b, const PhaseState& state_a, const PhaseState& state_b, double T, double x) {
  const Composition ca = composition_of(a), cb = composition_of(b);
  const auto curve_a = phase_a.curve(), curve_b = phase_b.curve();
  const auto slope_a = phase_a.slope(), slope_b = phase_b.slope();
  const double Sa = curve_a->scaled_curvature(ca), Sb = curve_b->scaled_curvature(cb);
  // The right-hand side, −∂F/∂T for F = (μA_a − μA_b, μB_a − μB_b).
  const double r1 = -(slope_a->mu_A(ca) - slope_b->mu_A(cb));
  const double r2 = -(slope_a->mu_B(ca) - slope_b->mu_B(cb));
  const double width = b.x - a.x;
  const double du_a = (cb.y * r1 + cb.x * r2) / (Sa * width);
  const double du_b = (ca.y * r1 + ca.x * r2) / (Sb * width);
  const double dxa = ca.x * ca.y * du_a, dxb = cb.x * cb.y * du_b;
  const double dfb = (-dxa * width - (x - a.x) * (dxb - dxa)) / (width * width);
  // ∂H/∂x = G′ − T·∂G′/∂T, whose logarithms cancel; at an end that does not
  // move it is not asked for.
  const auto moved_H = [&](const PhaseCurve& curve, const PhaseCurve& slope, const Composition& c, double dx) {
    return dx == 0.0 ? 0.0 : (curve.G_1(c) - T * slope.G_1(c)) * dx;
  };
  const double dHa = moved_H(*curve_a, *slope_a, ca, dxa) - T * state_a.G_TT;
  const double dHb = moved_H(*curve_b, *slope_b, cb, dxb) - T * state_b.G_TT;
  return -dfb * state_a.H(T) + dfb * state_b.H(T) + a.amount * dHa + b.amount * dHb;
}

}  // namespace

PointCalculator::PointCalculator(EnvelopeSolver& solver, std::span<const Invariant> invariants)
    : solver_(solver), phases_(solver.models()), invariants_(invariants) {}

const Envelope& PointCalculator::envelope_at(double T) const {
  if (!last_envelope_ || last_envelope_->first != T) last_envelope_.emplace(T, solver_.at(T));
  return last_envelope_->second;
}

std::array<int, 2> PointCalculator::stable_pure_phases(double T) const {
  if (!last_pure_ || last_pure_->first != T)
    last_pure_.emplace(T, std::array<int, 2>{stable_pure_phase(T, 0.0), stable_pure_phase(T, 1.0)});
  return last_pure_->second;
}

int PointCalculator::stable_pure_phase(double T, double x) const {
  int best = 1;
  for (int p = 2; p <= int(phases_.size()); ++p)
    if (states_at(p, T).at(x).G < states_at(best, T).at(x).G) best = p;
  return best;
}

const PhaseStates& PointCalculator::states_at(int phase, double T) const {
  if (states_.empty() || states_T_ != T) {
    states_.clear();
    states_.resize(phases_.size());
    states_T_ = T;
  }
  std::unique_ptr<const PhaseStates>& states = states_[std::size_t(phase - 1)];
  if (!states) states = phases_[std::size_t(phase - 1)]->states_at(T);
  return *states;
}

const Invariant* PointCalculator::invariant_at(double T, double x) const {
  for (const Invariant& invariant : invariants_) {
    // An unsolved change has phases but no compositions.
    if (invariant.compositions.size() != 3 || !(std::fabs(invariant.T - T) <= kOnInvariant)) continue;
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
      return {{t.phase_a, t.x_a, 1.0 - b, {}, t.y_a}, {t.phase_b, t.x_b, b, {}, t.y_b}};
    }
  }
  return {};
}

PointEquilibrium PointCalculator::at(double T, double x, std::optional<std::array<int, 2>> reference) const {
  PointEquilibrium point;
  point.T = T;
  point.x = x;
  point.reference = reference.value_or(stable_pure_phases(T));
  const auto state = [&](int phase, double at_x) { return states_at(phase, T).at(at_x); };

  std::vector<PhaseState> states;
  if (const Invariant* invariant = invariant_at(T, x)) {
    point.invariant = invariant->kind;
    for (std::size_t k = 0; k < 3; ++k) {
      point.phases.push_back({invariant->phases[k], invariant->compositions[k], kOpen, {}});
      states.push_back(state(invariant->phases[k], invariant->compositions[k]));
    }
  } else {
    point.phases = phases_at(envelope_at(T), x);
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
    const PhaseAtPoint &a = point.phases[0], &b = point.phases[1];
    m.Cp = two_phase_Cp(states_at(a.phase, T), states_at(b.phase, T), a, b, states[0], states[1], T, x);
  }
  return point;
}

}  // namespace equilibrium
