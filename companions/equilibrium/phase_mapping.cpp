#include "equilibrium/phase_mapping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "equilibrium/invariant_solver.h"
#include "equilibrium/lower_envelope.h"

// Method: the envelope is computed at every grid temperature, sampling also
// the ends of the previous temperature's tie-lines, so that a field narrower
// than the composition grid, once found, is followed. Where the sequence of
// stable phases along x differs between two temperatures, something opened or
// closed between them. A transition of a pure component lies where two lines
// a + b·T cross, so the interval is first cut there, and the envelopes just
// below and above it compared, so that the change at the end cannot hide
// another one in the same interval. The two sequences are then aligned (the
// longest common subsequence of entries of one phase whose composition ranges
// overlap), and each run of entries that only one of them has is one change;
// the interval is halved until every change has a known shape, and each is
// then solved for directly:
// - a phase inserted between two others (β between α and γ): a three-phase
//   equilibrium α + β + γ;
// - an entry beside another of its own phase: the critical point of the gap
//   between them (or a three-phase equilibrium with the phase beside the gap);
// - a phase inserted between two entries of one phase (α β α against α): a
//   congruent point of α and β;
// - a phase gone from either end: a transition of a pure component, solved
//   exactly by melting_points.
// Several changes at one temperature (mirror images, two gaps of one phase)
// are so solved each on its own. A change that is not solved, or that has no
// known shape when halving ends (at 1e-7 K, or after 400 envelopes), is
// recorded as unsolved with its bracket: never a bracket's middle as a value.

namespace equilibrium {

namespace {

// Halving stops after this many envelopes between two grid temperatures, so
// that a system whose envelope flickers (phases equal to the last digit)
// costs a bounded time.
constexpr int kMaxEnvelopesPerInterval = 400;
// Envelopes this far on either side of a pure component's transition are
// compared, to see what else changed across it.
constexpr double kAroundTransition = 1e-6;

enum class Change { Unknown, ThreePhase, Critical, Congruent, AtAnEnd };

// One change: entries [from, to) of the longer sequence that the other lacks.
struct Shape {
  Change change = Change::Unknown;
  bool upper_longer = false;  // the entries are in the upper sequence
  std::size_t k = 0;          // the entry that names it (for Critical: the gap's right entry)
  std::vector<int> phases;    // the phases involved, for an unsolved change
};

// Which entries of `a` and `b` are the same field: one phase, overlapping
// composition ranges. matched_a[i] tells whether entry i of a has a partner.
void align(const Envelope& a, const Envelope& b, std::vector<bool>& matched_a, std::vector<bool>& matched_b) {
  const std::vector<SinglePhaseRange> ra = a.single_phase_ranges(), rb = b.single_phase_ranges();
  const std::size_t n = ra.size(), m = rb.size();
  const auto same = [&](std::size_t i, std::size_t j) {
    return ra[i].phase == rb[j].phase && ra[i].x_from <= rb[j].x_to + 1e-9 && rb[j].x_from <= ra[i].x_to + 1e-9;
  };
  std::vector<std::size_t> length((n + 1) * (m + 1), 0);
  const auto L = [&](std::size_t i, std::size_t j) -> std::size_t& { return length[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      L(i, j) = same(i, j) ? L(i + 1, j + 1) + 1 : std::max(L(i + 1, j), L(i, j + 1));
  matched_a.assign(n, false);
  matched_b.assign(m, false);
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (same(i, j) && L(i, j) == L(i + 1, j + 1) + 1) {
      matched_a[i++] = true;
      matched_b[j++] = true;
    } else if (L(i + 1, j) >= L(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
}

// The changes a run [from, to) of unmatched entries in `longer` makes.
std::vector<Shape> shapes_of_run(const Envelope& longer, std::size_t from, std::size_t to, bool upper_longer) {
  const std::vector<int>& P = longer.phases;
  const std::size_t n = P.size();
  Shape shape;
  shape.upper_longer = upper_longer;
  for (std::size_t i = from; i < to; ++i) shape.phases.push_back(P[i]);
  const auto with = [&](Change change, std::size_t k) {
    Shape s = shape;
    s.change = change;
    s.k = k;
    return s;
  };
  if (to - from == 1) {
    const std::size_t k = from;
    const bool left_same = k > 0 && P[k - 1] == P[k];
    const bool right_same = k + 1 < n && P[k + 1] == P[k];
    if (left_same && right_same) {
      // Of two gaps beside the entry, the narrower is the one closing.
      const TieLine& l = longer.tielines[k - 1];
      const TieLine& r = longer.tielines[k];
      return {with(Change::Critical, r.x_b - r.x_a < l.x_b - l.x_a ? k + 1 : k)};
    }
    if (left_same) return {with(Change::Critical, k)};
    if (right_same) return {with(Change::Critical, k + 1)};
    if (k == 0 || k + 1 == n) return {with(Change::AtAnEnd, k)};
    return {with(Change::ThreePhase, k)};
  }
  if (to - from == 2) {
    // Three entries, the run and the one beside it on either side.
    for (std::size_t first : {from - 1, from}) {
      if (first == std::size_t(-1) || first + 2 >= n) continue;
      const int a = P[first], b = P[first + 1], c = P[first + 2];
      if (a == c && a != b) return {with(Change::Congruent, first + 1)};
      if (a == b && b == c) return {with(Change::Critical, first + 1), with(Change::Critical, first + 2)};
    }
  }
  return {shape};
}

// Every change between two envelopes: the unmatched runs of each.
std::vector<Shape> shapes_of(const Envelope& lower, const Envelope& upper) {
  std::vector<Shape> shapes;
  std::vector<bool> matched_lower, matched_upper;
  align(lower, upper, matched_lower, matched_upper);
  const auto runs = [&](const Envelope& e, const std::vector<bool>& matched, bool upper_longer) {
    for (std::size_t i = 0; i < matched.size();) {
      if (matched[i]) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < matched.size() && !matched[j]) ++j;
      for (Shape& shape : shapes_of_run(e, i, j, upper_longer)) shapes.push_back(std::move(shape));
      i = j;
    }
  };
  runs(lower, matched_lower, false);
  runs(upper, matched_upper, true);
  // One phase in place of another at an end, away from a transition of the
  // pure component, is no change at the end: a narrow field lies between (a
  // eutectic just below the melting point of a component that hardly
  // dissolves the other), and halving finds it.
  for (Shape& a : shapes)
    for (Shape& b : shapes)
      if (a.change == Change::AtAnEnd && b.change == Change::AtAnEnd && !a.upper_longer && b.upper_longer &&
          (a.k == 0) == (b.k == 0)) {
        a.change = Change::Unknown;
        b.change = Change::Unknown;
      }
  // A field that replaced another in place is one change, of no shape known
  // here: both runs are in the list, and halving separates them or ends.
  return shapes;
}

bool all_known(const std::vector<Shape>& shapes) {
  for (const Shape& shape : shapes)
    if (shape.change == Change::Unknown) return false;
  return true;
}

// Only changes at the ends, which the pure components' transitions explain.
bool only_at_ends(const std::vector<Shape>& shapes) {
  for (const Shape& shape : shapes)
    if (shape.change != Change::AtAnEnd) return false;
  return true;
}

class EventFinder {
 public:
  EventFinder(const System& system, EnvelopeSolver& solver, std::vector<Invariant>& found, const Grid& grid)
      : system_(system), solver_(solver), found_(found), grid_(grid) {}

  // Looks for the changes between two grid temperatures.
  void between_grid(const Envelope& lower, const Envelope& upper) {
    const double step = upper.T - lower.T;
    // A solution may land a little beyond its interval, but never below
    // 0 K, nor further from the grid than a step, where no reader of the
    // map takes it.
    window_from_ = std::max({lower.T - step - 1e-6, grid_.from - grid_.step, 0.0});
    window_to_ = std::min(upper.T + step + 1e-6, grid_.to + grid_.step);
    budget_ = kMaxEnvelopesPerInterval;
    // A transition at a grid temperature leaves the envelope there undecided
    // at that end: the interval is then compared with the envelope just
    // inside it instead.
    Envelope below = lower;
    Envelope above = upper;
    for (double T : pure_transitions(lower.T, upper.T)) {
      if (T < lower.T + 2 * kAroundTransition) {
        below = at(T + kAroundTransition, lower, upper);
        continue;
      }
      if (T > upper.T - 2 * kAroundTransition) {
        above = at(T - kAroundTransition, lower, upper);
        continue;
      }
      Envelope just_below = at(T - kAroundTransition, below, upper);
      Envelope just_above = at(T + kAroundTransition, below, upper);
      between(below, just_below);
      if (!only_at_ends(shapes_of(just_below, just_above))) between(just_below, just_above);
      below = std::move(just_above);
    }
    between(below, above);
  }

  // Looks inside an interval whose ends have the same phases, through an
  // envelope within it that differs (a field that opens and closes again
  // between the two grid temperatures).
  void through(const Envelope& lower, const Envelope& inside, const Envelope& upper) {
    between_grid(lower, inside);
    between_grid(inside, upper);
  }

 private:
  void between(const Envelope& lower, const Envelope& upper, int depth = 0) {
    if (lower.phases == upper.phases) return;
    const std::vector<Shape> shapes = shapes_of(lower, upper);
    if (shapes.empty() || only_at_ends(shapes)) return;
    const bool known = all_known(shapes);
    if (known && upper.T - lower.T <= 1e-3) {
      for (const Shape& shape : shapes) solve(shape, lower, upper);
      return;
    }
    if (upper.T - lower.T < 1e-7 || depth > 60 || budget_ <= 0) {
      // The changes of no known shape are one unsolved change in the bracket.
      std::vector<int> phases;
      for (const Shape& shape : shapes) {
        if (shape.change == Change::AtAnEnd) continue;
        if (known) solve(shape, lower, upper);
        else phases.insert(phases.end(), shape.phases.begin(), shape.phases.end());
      }
      if (!known) unsolved(phases, lower.T, upper.T);
      return;
    }
    const Envelope middle = at(0.5 * (lower.T + upper.T), lower, upper);
    between(lower, middle, depth + 1);
    between(middle, upper, depth + 1);
  }

  // The temperatures in [from, to], widened by the margin kept around each,
  // at which the lowest phase at x = 0 or x = 1 changes: where two of the
  // lines a + b·T cross.
  std::vector<double> pure_transitions(double from, double to) const {
    std::vector<double> found =
        equilibrium::pure_transitions(solver_.models(), from - 2 * kAroundTransition, to + 2 * kAroundTransition);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end(),
                            [](double a, double b) { return b - a < 4 * kAroundTransition; }),
                found.end());
    return found;
  }

  Envelope at(double T, const Envelope& lower, const Envelope& upper) {
    std::vector<double> hints;
    for (const Envelope* e : {&lower, &upper})
      for (const TieLine& t : e->tielines) {
        hints.push_back(t.x_a);
        hints.push_back(t.x_b);
      }
    --budget_;
    return solver_.at(T, hints);
  }

  bool liquid(int phase) const { return system_.phases[std::size_t(phase - 1)].liquid; }

  void unsolved(std::vector<int> phases, double from, double to) {
    std::sort(phases.begin(), phases.end());
    phases.erase(std::unique(phases.begin(), phases.end()), phases.end());
    Invariant invariant{0.5 * (from + to), InvariantKind::Unsolved, std::move(phases), {}};
    invariant.T_from = from;
    invariant.T_to = to;
    found_.push_back(std::move(invariant));
  }

  void solve(const Shape& shape, const Envelope& lower, const Envelope& upper) {
    const Envelope& longer = shape.upper_longer ? upper : lower;
    const double T0 = 0.5 * (lower.T + upper.T);
    const std::size_t k = shape.k;
    // A gap or a field narrower than the composition grid can vanish from the
    // envelope a little before it closes, so a solution is taken anywhere
    // within a grid step of the interval in which the change was seen.
    const auto within = [&](double T) { return T > 0.0 && T >= window_from_ && T <= window_to_; };
    // Three phases around longer.phases[middle], when they solve.
    const auto three_phase = [&](std::size_t middle) {
      const TieLine& left = longer.tielines[middle - 1];
      const TieLine& right = longer.tielines[middle];
      const std::array<int, 3> phases{longer.phases[middle - 1], longer.phases[middle], longer.phases[middle + 1]};
      const std::array<double, 3> start{left.x_a, 0.5 * (left.x_b + right.x_a), right.x_b};
      const auto point = solve_three_phase(solver_.models(), {phases[0] - 1, phases[1] - 1, phases[2] - 1}, T0, start);
      if (!point || !within(point->T) || !(point->x[1] - point->x[0] > 1e-9) || !(point->x[2] - point->x[1] > 1e-9))
        return false;
      Invariant invariant{point->T, three_phase_kind(phases, shape.upper_longer), {phases.begin(), phases.end()},
                          {point->x.begin(), point->x.end()}};
      if (std::all_of(phases.begin(), phases.end(), [&](int p) { return solver_.models()[std::size_t(p - 1)]->keeps_minor_fraction(); }))
        invariant.complements.assign(point->y.begin(), point->y.end());
      found_.push_back(std::move(invariant));
      return true;
    };
    if (shape.change == Change::ThreePhase) {
      if (!three_phase(k)) unsolved({longer.phases[k - 1], longer.phases[k], longer.phases[k + 1]}, lower.T, upper.T);
    } else if (shape.change == Change::Critical) {
      // A gap's two entries with a third phase beside them, the phases on
      // one side going: either the gap closes, or one of its sides meets the
      // third phase (a monotectic, say). The three-phase solution, where
      // there is one, tells.
      const std::size_t n = longer.phases.size();
      if (k >= 2 && three_phase(k - 1)) return;
      if (k + 1 < n && three_phase(k)) return;
      const TieLine& gap = longer.tielines[k - 1];
      const auto point = solve_critical(*solver_.models()[std::size_t(gap.phase_a - 1)], T0, 0.5 * (gap.x_a + gap.x_b));
      if (point && within(point->T) && point->x > gap.x_a - 1e-3 && point->x < gap.x_b + 1e-3)
        found_.push_back({point->T, InvariantKind::Critical, {gap.phase_a}, {point->x}});
      else
        unsolved({gap.phase_a}, lower.T, upper.T);
    } else if (shape.change == Change::Congruent) {
      const int a = longer.phases[k - 1], b = longer.phases[k];
      const double x = 0.5 * (longer.tielines[k - 1].x_b + longer.tielines[k].x_a);
      const auto point = solve_congruent(*solver_.models()[std::size_t(a - 1)], *solver_.models()[std::size_t(b - 1)], T0, x);
      if (point && within(point->T) && point->x > 0.0 && point->x < 1.0) {
        const InvariantKind kind =
            liquid(a) || liquid(b) ? InvariantKind::Congruent : InvariantKind::CongruentTransformation;
        found_.push_back({point->T, kind, {std::min(a, b), std::max(a, b)}, {point->x, point->x}});
      } else {
        unsolved({a, b}, lower.T, upper.T);
      }
    }
  }

  // The middle phase stable only above: it comes apart on cooling
  // (eutectic family); stable only below: it forms on cooling (peritectic family).
  InvariantKind three_phase_kind(const std::array<int, 3>& phases, bool middle_above) const {
    const int outer_liquids = int(liquid(phases[0])) + int(liquid(phases[2]));
    if (middle_above) {
      if (liquid(phases[1])) return outer_liquids > 0 ? InvariantKind::Monotectic : InvariantKind::Eutectic;
      if (outer_liquids > 0) return InvariantKind::Metatectic;
      // A solid that splits into another part of its own gap and a second solid.
      const bool own_gap = phases[0] == phases[1] || phases[2] == phases[1];
      return own_gap ? InvariantKind::Monotectoid : InvariantKind::Eutectoid;
    }
    if (outer_liquids == 2) return InvariantKind::Syntectic;
    return outer_liquids == 1 ? InvariantKind::Peritectic : InvariantKind::Peritectoid;
  }

  const System& system_;
  EnvelopeSolver& solver_;
  std::vector<Invariant>& found_;
  const Grid& grid_;
  double window_from_ = 0.0;
  double window_to_ = 0.0;
  int budget_ = 0;
};

// Where a phase outside three envelopes at T0 < T1 < T2 would touch the
// envelope between them: its height above them, fitted by a parabola in T,
// has its least value at or below 0 within (T0, T2). Nothing when no phase
// dips so.
std::optional<double> dip_between(const Envelope& e0, const Envelope& e1, const Envelope& e2) {
  std::optional<double> found;
  double deepest = 0.0;
  const double T0 = e0.T, T1 = e1.T, T2 = e2.T;
  for (std::size_t p = 0; p < e1.height.size(); ++p) {
    const double h0 = e0.height[p], h1 = e1.height[p], h2 = e2.height[p];
    if (!(h0 > 0.0 && h1 > 0.0 && h2 > 0.0) || !std::isfinite(h0 + h1 + h2)) continue;
    const double s01 = (h1 - h0) / (T1 - T0), s12 = (h2 - h1) / (T2 - T1);
    const double curvature = (s12 - s01) / (T2 - T0);  // half the second derivative
    if (!(curvature > 0.0)) continue;
    // h(T) = h1 + b·(T − T1) + curvature·(T − T1)², b fitted to both slopes.
    const double b = s01 + curvature * (T1 - T0);
    const double vertex = T1 - b / (2.0 * curvature);
    const double least = h1 - b * b / (4.0 * curvature);
    if (vertex > T0 && vertex < T2 && least <= deepest) {
      deepest = least;
      found = vertex;
    }
  }
  return found;
}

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
  EventFinder events(map.system, solver, map.invariants, map.grid);
  std::optional<Envelope> previous;
  std::vector<Envelope> recent;  // the last three grid temperatures' envelopes
  double probed_below = -std::numeric_limits<double>::infinity();  // the last interval looked inside
  std::vector<double> hints;
  for (double T : grid_temperatures(grid)) {
    Envelope envelope = solver.at(T, hints);
    // Only a converged tangent is a tie-line; the state there is unsolved.
    for (std::size_t k = 0; k < envelope.tielines.size(); ++k) {
      const TieLine& t = envelope.tielines[k];
      if (envelope.refined[k]) {
        map.tielines.push_back(t);
        continue;
      }
      Invariant unsolved{T, InvariantKind::Unsolved, {std::min(t.phase_a, t.phase_b), std::max(t.phase_a, t.phase_b)}, {}};
      if (unsolved.phases[0] == unsolved.phases[1]) unsolved.phases.pop_back();
      unsolved.T_from = unsolved.T_to = T;
      map.invariants.push_back(std::move(unsolved));
    }
    for (const SinglePhaseRange& range : envelope.single_phase_ranges()) map.single_phase.push_back(range);
    if (previous && previous->phases != envelope.phases) events.between_grid(*previous, envelope);
    recent.push_back(envelope);
    if (recent.size() > 3) recent.erase(recent.begin());
    if (recent.size() == 3) {
      if (const std::optional<double> dip = dip_between(recent[0], recent[1], recent[2])) {
        const Envelope& lower = *dip < recent[1].T ? recent[0] : recent[1];
        const Envelope& upper = *dip < recent[1].T ? recent[1] : recent[2];
        if (lower.T > probed_below && lower.phases == upper.phases) {
          probed_below = lower.T;
          const Envelope inside = solver.at(*dip, hints);
          if (inside.phases != lower.phases) events.through(lower, inside, upper);
        }
      }
    }
    hints.clear();
    for (const TieLine& t : envelope.tielines) {
      hints.push_back(t.x_a);
      hints.push_back(t.x_b);
    }
    previous = std::move(envelope);
  }
  if (!map.system.phases.empty()) {
    const std::vector<Invariant> melting = melting_points(solver.models(), grid.from, grid.to);
    map.invariants.insert(map.invariants.end(), melting.begin(), melting.end());
  }
  std::stable_sort(map.invariants.begin(), map.invariants.end(),
                   [](const Invariant& a, const Invariant& b) { return a.T < b.T; });
  return map;
}

}  // namespace equilibrium
