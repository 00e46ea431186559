#include "equilibrium/phase_mapping.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "equilibrium/invariant_solver.h"
#include "equilibrium/lower_envelope.h"

// Method: the envelope is computed at every grid temperature, sampling also
// the ends of the previous temperature's tie-lines, so that a field narrower
// than the composition grid, once found, is followed. Where the sequence of
// stable phases along x differs between two temperatures, something opened or
// closed between them; the interval is halved until it holds one change of a
// known shape, and that change is then solved for directly:
// - a phase inserted between two others (β between α and γ): a three-phase
//   equilibrium α + β + γ;
// - two neighbouring entries of one phase merged: the critical point of its gap;
// - a phase inserted between two entries of one phase (α β α against α): a
//   congruent point of α and β;
// - a phase gone from either end: a transition of a pure component, which
//   melting_points finds exactly.
// A change of no known shape is halved down to 1e-7 K (or 400 envelopes)
// and then left alone.

namespace equilibrium {

namespace {

// Halving stops after this many envelopes between two grid temperatures, so
// that a system whose envelope flickers (phases equal to the last digit)
// costs a bounded time.
constexpr int kMaxEnvelopesPerInterval = 400;

enum class Change { None, ThreePhase, Critical, Congruent, AtAnEnd };

struct Shape {
  Change change = Change::None;
  bool upper_longer = false;  // the sequence with the extra phase is the upper one
  std::size_t k = 0;          // the extra entry in the longer sequence
};

bool equal_without(const std::vector<int>& longer, const std::vector<int>& shorter, std::size_t k, std::size_t count) {
  if (longer.size() != shorter.size() + count) return false;
  for (std::size_t i = 0, j = 0; i < longer.size(); ++i) {
    if (i >= k && i < k + count) continue;
    if (longer[i] != shorter[j++]) return false;
  }
  return true;
}

Shape shape_of(const std::vector<int>& lower, const std::vector<int>& upper) {
  Shape shape;
  shape.upper_longer = upper.size() > lower.size();
  const std::vector<int>& L = shape.upper_longer ? upper : lower;
  const std::vector<int>& S = shape.upper_longer ? lower : upper;
  // One phase in place of another at an end, with nothing else changed, is
  // left to halving: a narrow field can lie between (a eutectic just below
  // the melting point of a component that hardly dissolves the other).
  if (L.size() == S.size()) return shape;
  if (L.size() == S.size() + 1) {
    for (std::size_t k = 0; k < L.size(); ++k) {
      if (!equal_without(L, S, k, 1)) continue;
      shape.k = k;
      if ((k > 0 && L[k - 1] == L[k]) || (k + 1 < L.size() && L[k + 1] == L[k])) {
        shape.change = Change::Critical;
        if (k + 1 < L.size() && L[k + 1] == L[k]) shape.k = k + 1;
      } else if (k == 0 || k + 1 == L.size()) {
        shape.change = Change::AtAnEnd;
      } else {
        shape.change = Change::ThreePhase;
      }
      return shape;
    }
  }
  if (L.size() == S.size() + 2) {
    for (std::size_t k = 1; k + 2 < L.size(); ++k) {
      if (L[k - 1] == L[k + 1] && equal_without(L, S, k, 2)) {
        shape.change = Change::Congruent;
        shape.k = k;
        return shape;
      }
    }
  }
  return shape;
}

class EventFinder {
 public:
  EventFinder(const System& system, EnvelopeSolver& solver, std::vector<Invariant>& found)
      : system_(system), solver_(solver), found_(found) {}

  // Looks for the changes between two grid temperatures.
  void between_grid(const Envelope& lower, const Envelope& upper) {
    const double step = upper.T - lower.T;
    window_from_ = lower.T - step - 1e-6;
    window_to_ = upper.T + step + 1e-6;
    budget_ = kMaxEnvelopesPerInterval;
    between(lower, upper);
  }

  void between(Envelope lower, Envelope upper, int depth = 0) {
    const Shape shape = shape_of(lower.phases, upper.phases);
    if (shape.change == Change::AtAnEnd) return;
    if (upper.T - lower.T < 1e-7 || depth > 60 || budget_ <= 0) return;
    if (shape.change == Change::None || upper.T - lower.T > 1e-3) {
      const Envelope middle = midway(lower, upper);
      if (shape.change != Change::None && middle.phases == lower.phases) return between(middle, upper, depth + 1);
      if (shape.change != Change::None && middle.phases == upper.phases) return between(lower, middle, depth + 1);
      if (middle.phases != lower.phases) between(lower, middle, depth + 1);
      if (middle.phases != upper.phases) between(middle, upper, depth + 1);
      return;
    }
    solve(shape, lower, upper);
  }

 private:
  Envelope midway(const Envelope& lower, const Envelope& upper) {
    std::vector<double> hints;
    for (const Envelope* e : {&lower, &upper})
      for (const TieLine& t : e->tielines) {
        hints.push_back(t.x_a);
        hints.push_back(t.x_b);
      }
    --budget_;
    return solver_.at(0.5 * (lower.T + upper.T), hints);
  }

  bool liquid(int phase) const { return system_.phases[std::size_t(phase - 1)].liquid; }

  void solve(const Shape& shape, const Envelope& lower, const Envelope& upper) {
    const Envelope& longer = shape.upper_longer ? upper : lower;
    const double T0 = 0.5 * (lower.T + upper.T);
    const std::size_t k = shape.k;
    // A gap or a field narrower than the composition grid can vanish from the
    // envelope a little before it closes, so a solution is taken anywhere
    // within a grid step of the interval in which the change was seen.
    const auto within = [&](double T) { return T >= window_from_ && T <= window_to_; };
    // Three phases around longer.phases[middle]: solved, or (when `required`)
    // taken from the bracket, which is a millikelvin wide by now.
    const auto three_phase = [&](std::size_t middle, bool required) {
      const TieLine& left = longer.tielines[middle - 1];
      const TieLine& right = longer.tielines[middle];
      const std::array<int, 3> phases{longer.phases[middle - 1], longer.phases[middle], longer.phases[middle + 1]};
      std::array<double, 3> x{left.x_a, 0.5 * (left.x_b + right.x_a), right.x_b};
      double T = T0;
      const auto point = solve_three_phase(system_, {phases[0] - 1, phases[1] - 1, phases[2] - 1}, T0, x);
      const bool solved = point && within(point->T) && point->x[1] - point->x[0] > 1e-9 && point->x[2] - point->x[1] > 1e-9;
      if (!solved && !required) return false;
      if (solved) {
        T = point->T;
        x = point->x;
      }
      found_.push_back({T, three_phase_kind(phases, shape.upper_longer), {phases.begin(), phases.end()},
                        {x.begin(), x.end()}});
      return true;
    };
    if (shape.change == Change::ThreePhase) {
      three_phase(k, true);
    } else if (shape.change == Change::Critical) {
      // A gap's two entries with a third phase beside them, the phases on
      // one side going: either the gap closes, or one of its sides meets the
      // third phase (a monotectic, say). The three-phase solution, where
      // there is one, tells.
      const std::size_t n = longer.phases.size();
      if (k >= 2 && three_phase(k - 1, false)) return;
      if (k + 1 < n && three_phase(k, false)) return;
      const TieLine& gap = longer.tielines[k - 1];
      double T = T0, x = 0.5 * (gap.x_a + gap.x_b);
      if (const auto point = solve_critical(system_.phases[std::size_t(gap.phase_a - 1)], T0, x);
          point && within(point->T)) {
        T = point->T;
        x = point->x;
      }
      found_.push_back({T, InvariantKind::Critical, {gap.phase_a}, {x}});
    } else if (shape.change == Change::Congruent) {
      const int a = longer.phases[k - 1], b = longer.phases[k];
      double T = T0, x = 0.5 * (longer.tielines[k - 1].x_b + longer.tielines[k].x_a);
      if (const auto point =
              solve_congruent(system_.phases[std::size_t(a - 1)], system_.phases[std::size_t(b - 1)], T0, x);
          point && within(point->T)) {
        T = point->T;
        x = point->x;
      }
      found_.push_back({T, InvariantKind::Congruent, {std::min(a, b), std::max(a, b)}, {x, x}});
    }
  }

  // The middle phase stable only above: it comes apart on cooling
  // (eutectic family); stable only below: it forms on cooling (peritectic family).
  InvariantKind three_phase_kind(const std::array<int, 3>& phases, bool middle_above) const {
    const int outer_liquids = int(liquid(phases[0])) + int(liquid(phases[2]));
    if (middle_above) {
      if (!liquid(phases[1])) return InvariantKind::Eutectoid;
      return outer_liquids > 0 ? InvariantKind::Monotectic : InvariantKind::Eutectic;
    }
    if (outer_liquids == 2) return InvariantKind::Syntectic;
    return outer_liquids == 1 ? InvariantKind::Peritectic : InvariantKind::Peritectoid;
  }

  const System& system_;
  EnvelopeSolver& solver_;
  std::vector<Invariant>& found_;
  double window_from_ = 0.0;
  double window_to_ = 0.0;
  int budget_ = 0;
};

}  // namespace

double grid_size(const Grid& grid) {
  if (!(grid.step > 0.0) || !(grid.to >= grid.from)) return 0.0;
  return std::floor((grid.to - grid.from) / grid.step + 1e-6) + 1.0;
}

std::vector<double> grid_temperatures(const Grid& grid) {
  std::vector<double> temperatures;
  const double count = grid_size(grid);
  for (double k = 0; k < count; ++k) temperatures.push_back(grid.from + k * grid.step);
  return temperatures;
}

PhaseMap compute_map(const System& system, const Grid& grid) {
  PhaseMap map;
  map.system = system;
  map.grid = grid;
  EnvelopeSolver solver(map.system);
  EventFinder events(map.system, solver, map.invariants);
  std::optional<Envelope> previous;
  std::vector<double> hints;
  for (double T : grid_temperatures(grid)) {
    Envelope envelope = solver.at(T, hints);
    map.tielines.insert(map.tielines.end(), envelope.tielines.begin(), envelope.tielines.end());
    for (const SinglePhaseRange& range : envelope.single_phase_ranges()) map.single_phase.push_back(range);
    if (previous && previous->phases != envelope.phases) events.between_grid(*previous, envelope);
    hints.clear();
    for (const TieLine& t : envelope.tielines) {
      hints.push_back(t.x_a);
      hints.push_back(t.x_b);
    }
    previous = std::move(envelope);
  }
  if (!map.system.phases.empty()) {
    const std::vector<Invariant> melting = melting_points(map.system, grid.from, grid.to);
    map.invariants.insert(map.invariants.end(), melting.begin(), melting.end());
  }
  std::stable_sort(map.invariants.begin(), map.invariants.end(),
                   [](const Invariant& a, const Invariant& b) { return a.T < b.T; });
  return map;
}

}  // namespace equilibrium
