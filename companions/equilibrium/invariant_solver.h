// Points of the phase diagram solved directly for their temperature and
// compositions: three-phase equilibria, congruent points, critical points of
// miscibility gaps, and the transitions of the pure components.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "equilibrium/phase_map.h"
#include "equilibrium/phase_model.h"

namespace equilibrium {

struct ThreePhasePoint {
  double T = 0.0;
  std::array<double, 3> x{};  // in the order of the phases given
  std::array<double, 3> y{};  // 1 − x, kept to its relative digits
};

// Three phases (from 0; one may appear twice, for a gap) with equal chemical
// potentials of A and B, by Newton's method from (T, x).
std::optional<ThreePhasePoint> solve_three_phase(const PhaseModels& models, const std::array<int, 3>& phases, double T,
                                                 const std::array<double, 3>& x);

struct PointInTx {
  double T = 0.0;
  double x = 0.0;
};

// Where G″ = G‴ = 0 in one phase: the top (or bottom) of its miscibility gap.
std::optional<PointInTx> solve_critical(const PhaseModel& phase, double T, double x);

// The top (or bottom) of a gap bounded on one side by a jump of G″ (a
// magnetic phase where its Curie temperature equals T): the gap closes where
// G″ on the jump's concave side rises to 0, at the jump. `T_gap` is a
// temperature at which the gap, from x_a to x_b, was seen; `T_other` one
// near it at which it was not. Nothing where G″ has no jump there.
std::optional<PointInTx> solve_critical_at_a_jump(const PhaseModel& phase, double T_gap, double T_other, double x_a,
                                                  double x_b);

// Where two phases touch with one composition: G_a = G_b and G_a′ = G_b′.
std::optional<PointInTx> solve_congruent(const PhaseModel& a, const PhaseModel& b, double T, double x);

// Where the phase of lowest energy at pure A (x = 0) or pure B (x = 1)
// changes within [from, to]: from a phase that is not liquid to a liquid (a
// melting point) or to another that is not liquid (an allotropic
// transformation). The pure energies are linear in T, so these are exact.
std::vector<Invariant> melting_points(const PhaseModels& models, double from, double to);

// The phase (numbered from 0) of lowest energy at pure A (end 0) or pure B
// (end 1) at T.
std::size_t lowest_at_end(const PhaseModels& models, int end, double T);

// Every temperature within [from, to] at which the phase of lowest energy at
// either end changes, whatever the phases.
std::vector<double> pure_transitions(const PhaseModels& models, double from, double to);

}  // namespace equilibrium
