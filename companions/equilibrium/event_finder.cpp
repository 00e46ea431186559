#include "equilibrium/event_finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "equilibrium/energy_jump.h"
#include "equilibrium/invariant_kind.h"
#include "equilibrium/invariant_solver.h"
#include "equilibrium/span_logit.h"
#include "equilibrium/tolerances.h"

// Method: where the sequence of stable phases along x differs between two
// envelopes, something opened or closed between them. A transition of a pure
// component lies where two lines a + b·T cross, so the interval is first cut
// there, and the envelopes just below and above it compared, so that the
// change at the end cannot hide another one in the same interval. The two
// sequences are then aligned (the longest common subsequence of entries of
// one phase whose composition ranges overlap), and each run of entries that
// only one of them has is one change; the interval is halved until every
// change has a known shape within kSolveBracket, and each is then solved for
// directly (invariant_solver.h):
// - a phase inserted between two others (β between α and γ): a three-phase
//   equilibrium α + β + γ;
// - an entry beside another of its own phase: the critical point of the gap
//   between them, or a three-phase equilibrium with the phase beside the gap
//   where one solves (a monotectic, say);
// - a phase inserted between two entries of one phase (α β α against α): a
//   congruent point of α and β;
// - a phase gone from either end: a transition of a pure component, solved
//   exactly by melting_points and so left to the map.
// The kind of each solution is named by invariant_kind, from its phases and
// compositions and the side on which the longer sequence lies.
// Special cases: several changes at one temperature (mirror images, two gaps
// of one phase) are solved each on its own. One phase in place of another at
// an end, away from a pure component's transition, is a narrow field not yet
// seen, and halving finds it. A transition at a grid temperature leaves the
// envelope there undecided at that end, so the interval is compared with the
// envelope just inside it. A change that is not solved, or that has no known
// shape when halving ends (the stopping rules of tolerances.h), is recorded
// as unsolved with its bracket: never a bracket's middle as a value.
// Accuracy: an invariant's temperature and compositions are the direct
// solvers' (to about 1e-10 K and 1e-14 in x); the bracket only chooses the
// solver and its start. A gap or a field narrower than the composition grid
// can leave the envelope a little before it closes, so a solution is taken
// anywhere within a grid step of the interval in which its change was seen.

namespace equilibrium {

namespace {

enum class Change { Unknown, ThreePhase, Critical, Congruent, AtAnEnd };

// One change: entries [from, to) of the longer sequence that the other lacks.
struct Shape {
  Change change = Change::Unknown;
  bool upper_longer = false;  // the entries are in the upper sequence
  std::size_t k = 0;          // the entry that names it (for Critical: the gap's right entry)
  std::vector<int> phases;    // the phases involved, for an unsolved change
  std::size_t from = 0;       // the run of entries [from, to) of the longer sequence
  std::size_t to = 0;
  int left = 0;  // the phases of the entries beside the run, 0 at an end
  int right = 0;
};

// Which entries of `a` and `b` are the same field: one phase, overlapping
// composition ranges. matched_a[i] tells whether entry i of a has a partner.
void align(const Envelope& a, const Envelope& b, std::vector<bool>& matched_a, std::vector<bool>& matched_b) {
  const std::vector<SinglePhaseRange> ra = a.single_phase_ranges(), rb = b.single_phase_ranges();
  const std::size_t n = ra.size(), m = rb.size();
  const auto same = [&](std::size_t i, std::size_t j) {
    return ra[i].phase == rb[j].phase && ra[i].x_from <= rb[j].x_to + kSameFieldOverlap &&
           rb[j].x_from <= ra[i].x_to + kSameFieldOverlap;
  };
  std::vector<std::size_t> length((n + 1) * (m + 1), 0);
  const auto L = [&](std::size_t i, std::size_t j) -> std::size_t& { return length[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;) L(i, j) = same(i, j) ? L(i + 1, j + 1) + 1 : std::max(L(i + 1, j), L(i, j + 1));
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
  shape.from = from;
  shape.to = to;
  shape.left = from > 0 ? P[from - 1] : 0;
  shape.right = to < n ? P[to] : 0;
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
  // dissolves the other), and halving finds it. Two phases that dissolve
  // nothing at all take each other's place at the end only at the pure
  // component's transition, with no field between them to find.
  const std::vector<SinglePhaseRange> below = lower.single_phase_ranges(), above = upper.single_phase_ranges();
  const auto pure = [](const SinglePhaseRange& range) {
    return range.x_from == range.x_to && (range.x_from == 0.0 || range.x_from == 1.0);
  };
  for (Shape& a : shapes)
    for (Shape& b : shapes)
      if (a.change == Change::AtAnEnd && b.change == Change::AtAnEnd && !a.upper_longer && b.upper_longer &&
          (a.k == 0) == (b.k == 0) && !(pure(below[a.k]) && pure(above[b.k]))) {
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

// Whether composition k + 1 of a three-phase solution lies beyond
// composition k by more than kDistinctCompositions of the distance to the
// nearer pure component (at most 1/2 of it counts): two solids that each
// dissolve 1e-10 of B are two compositions, while two phases fallen onto
// one tangent differ only by the solver's rounding. Near x = 1 the
// complements tell the rise.
bool rises(const ThreePhasePoint& point, std::size_t k) {
  const double x_a = point.x[k], x_b = point.x[k + 1];
  const double y_a = point.y[k], y_b = point.y[k + 1];
  const double to_nearer_end = std::min({std::max(x_a, x_b), std::max(y_a, y_b), 0.5});
  const double rise = x_b < 0.5 ? x_b - x_a : y_a - y_b;
  return rise > kDistinctCompositions * 2.0 * to_nearer_end;
}

bool in_order(const ThreePhasePoint& point) { return rises(point, 0) && rises(point, 1); }

class EventFinder {
 public:
  EventFinder(EnvelopeSolver& solver, std::vector<Invariant>& found, const Grid& grid)
      : solver_(solver), found_(found), grid_(grid) {}

  // Looks for the changes between two grid temperatures.
  void between_grid(const Envelope& lower, const Envelope& upper) {
    const double step = upper.T - lower.T;
    // A solution may land a little beyond its interval, but never below
    // 0 K, nor further from the grid than a step, where no reader of the
    // map takes it.
    window_from_ = std::max({lower.T - step - kWindowSlack, grid_.from - grid_.step, 0.0});
    window_to_ = std::min(upper.T + step + kWindowSlack, grid_.to + grid_.step);
    budget_ = kMaxEnvelopesPerInterval;
    // A transition at a grid temperature leaves the envelope there undecided
    // at that end: the interval is then compared with the envelope just
    // inside it instead.
    Envelope below = lower;
    Envelope above = upper;
    const std::vector<double> transitions = pure_transitions(lower.T, upper.T);
    for (std::size_t k = 0; k < transitions.size(); ++k) {
      const double T = transitions[k];
      // Envelopes moved away from T stop short of the next transition.
      const double next = k + 1 < transitions.size() ? transitions[k + 1] - 2 * kAroundTransition : upper.T;
      if (T < lower.T + 2 * kAroundTransition) {
        below = away_from_transition(at(T + kAroundTransition, lower, upper), T, next, lower, upper);
        continue;
      }
      if (T > upper.T - 2 * kAroundTransition) {
        above = away_from_transition(at(T - kAroundTransition, lower, upper), T, below.T, lower, upper);
        continue;
      }
      Envelope just_below = at(T - kAroundTransition, below, upper);
      Envelope just_above = at(T + kAroundTransition, below, upper);
      between(below, away_from_transition(just_below, T, below.T, below, upper));
      if (!only_at_ends(shapes_of(just_below, just_above))) between(just_below, just_above);
      below = away_from_transition(std::move(just_above), T, next, below, upper);
    }
    between(below, above);
  }

 private:
  void between(const Envelope& lower, const Envelope& upper, int depth = 0) {
    if (lower.phases == upper.phases) return;
    const std::vector<Shape> shapes = shapes_of(lower, upper);
    if (shapes.empty() || only_at_ends(shapes)) return;
    const bool known = all_known(shapes);
    const bool last = upper.T - lower.T < kNarrowestBracket || depth > kMaxHalvings || budget_ <= 0;
    // A change whose solution fails, or lies away from its bracket, or is
    // some phase's metastable one, is two changes not yet told apart (an
    // invariant next to a congruent point, a field that opens and closes
    // within the bracket): halving separates them.
    if (known && upper.T - lower.T <= kSolveBracket && !last && solve_all(shapes, lower, upper, false)) return;
    if (last) {
      finish(lower, upper);
      return;
    }
    const Envelope middle = at(0.5 * (lower.T + upper.T), lower, upper);
    between(lower, middle, depth + 1);
    between(middle, upper, depth + 1);
  }

  // Where halving ends, changes of known shape are solved. Where some shape
  // is not known, the two envelopes are formed again, each with the other's
  // tie-lines as hints, so that a field one of them missed between its
  // samples is no change; what still differs is solved where its shape is
  // known, and the rest is one unsolved change in the bracket.
  void finish(const Envelope& lower_seen, const Envelope& upper_seen) {
    if (all_known(shapes_of(lower_seen, upper_seen))) {
      solve_all(shapes_of(lower_seen, upper_seen), lower_seen, upper_seen, true);
      return;
    }
    const Envelope lower = at(lower_seen.T, lower_seen, upper_seen);
    const Envelope upper = at(upper_seen.T, lower_seen, upper_seen);
    if (lower.phases == upper.phases) return;
    const std::vector<Shape> shapes = shapes_of(lower, upper);
    if (shapes.empty() || only_at_ends(shapes)) return;
    if (all_known(shapes)) {
      solve_all(shapes, lower, upper, true);
      return;
    }
    std::vector<int> phases;
    std::vector<Invariant> solved;
    for (const Shape& shape : shapes)
      if (shape.change != Change::AtAnEnd && !replaced(shape, shapes, lower, upper, solved))
        phases.insert(phases.end(), shape.phases.begin(), shape.phases.end());
    keep(solved);
    if (!phases.empty()) unsolved(phases, lower.T, upper.T);
  }

  // Where halving ends with one field in place of another (one entry of the
  // lower sequence, one of the upper, between the same neighbours), the two
  // met at invariants closer together than the envelope can tell: a narrow
  // field of one of them beside a neighbour (a eutectic just below a
  // component's melting point, where the solid dissolves 1e-9), or a field
  // that opens and closes within the bracket (its two ends, and its
  // congruent point). Each such invariant that solves within the window,
  // with no phase below it, is kept; true when one does.
  bool replaced(const Shape& shape, const std::vector<Shape>& shapes, const Envelope& lower, const Envelope& upper,
                std::vector<Invariant>& solved) {
    if (shape.to - shape.from != 1) return false;
    const auto partner = std::find_if(shapes.begin(), shapes.end(), [&](const Shape& other) {
      return other.upper_longer != shape.upper_longer && other.to - other.from == 1 && other.left == shape.left &&
             other.right == shape.right;
    });
    if (partner == shapes.end()) return false;
    const Shape& old_shape = shape.upper_longer ? *partner : shape;
    const Shape& new_shape = shape.upper_longer ? shape : *partner;
    const std::vector<SinglePhaseRange> below = lower.single_phase_ranges(), above = upper.single_phase_ranges();
    const SinglePhaseRange& old_range = below[old_shape.from];
    const SinglePhaseRange& new_range = above[new_shape.from];
    const double x_old = 0.5 * (old_range.x_from + old_range.x_to), x_new = 0.5 * (new_range.x_from + new_range.x_to);
    const int p_old = old_range.phase, p_new = new_range.phase;
    const std::size_t before = solved.size();
    const auto three = [&](std::array<int, 3> phases, std::array<double, 3> x, MiddlePhase middle) {
      const auto point = solve_three_phase(solver_.models(), {phases[0] - 1, phases[1] - 1, phases[2] - 1},
                                           0.5 * (lower.T + upper.T), x);
      if (!point || !within(point->T) || !in_order(*point)) return;
      Invariant invariant = named(point->T, {phases.begin(), phases.end()}, {point->x.begin(), point->x.end()}, middle);
      if (undercut(point->T, invariant.phases, invariant.compositions, {point->y.begin(), point->y.end()})) return;
      complete(invariant, point->y);
      solved.push_back(std::move(invariant));
    };
    if (old_shape.left) {
      const double x_left = below[old_shape.from - 1].x_to;
      three({old_shape.left, p_new, p_old}, {x_left, x_new, x_old}, MiddlePhase::Above);
      three({old_shape.left, p_old, p_new}, {x_left, x_old, x_new}, MiddlePhase::Below);
    }
    if (old_shape.right) {
      const double x_right = below[old_shape.from + 1].x_from;
      three({p_old, p_new, old_shape.right}, {x_old, x_new, x_right}, MiddlePhase::Above);
      three({p_new, p_old, old_shape.right}, {x_new, x_old, x_right}, MiddlePhase::Below);
    }
    const auto point =
        solve_congruent(*solver_.models()[std::size_t(p_old - 1)], *solver_.models()[std::size_t(p_new - 1)],
                        0.5 * (lower.T + upper.T), 0.5 * (x_old + x_new));
    if (point && within(point->T) && point->x > 0.0 && point->x < 1.0 &&
        !undercut(point->T, {p_old, p_new}, {point->x, point->x}, {}))
      solved.push_back(named(point->T, {std::min(p_old, p_new), std::max(p_old, p_new)}, {point->x, point->x}));
    return solved.size() > before;
  }

  // The solutions kept, but those found before.
  void keep(std::vector<Invariant>& solved) {
    for (Invariant& invariant : solved)
      if (!found_before(invariant)) found_.push_back(std::move(invariant));
  }

  // Solves every change of `shapes`. With `last`, each that fails is recorded
  // as unsolved and a solution is taken anywhere within the window; without,
  // a solution must lie within a bracket's width of the bracket, and the
  // first failure keeps nothing and returns false.
  bool solve_all(const std::vector<Shape>& shapes, const Envelope& lower, const Envelope& upper, bool last) {
    std::vector<Invariant> solved;
    const double width = std::max(upper.T - lower.T, kWindowSlack);
    const auto near = [&](double T) { return last || (T >= lower.T - width && T <= upper.T + width); };
    for (const Shape& shape : shapes) {
      if (shape.change == Change::AtAnEnd) continue;
      std::optional<Invariant> found = solve(shape, lower, upper);
      if (found && found->kind != InvariantKind::Unsolved && !near(found->T)) found.reset();
      if (!found) {
        if (!last) return false;
        if (replaced(shape, shapes, lower, upper, solved)) continue;
        found = unsolved_change(shape, lower, upper);
      }
      solved.push_back(std::move(*found));
    }
    keep(solved);
    return true;
  }

  // The same event found again from a neighbouring bracket: two solutions of
  // one set of phases at one temperature and at the same compositions.
  bool found_before(const Invariant& invariant) const {
    if (invariant.kind == InvariantKind::Unsolved) return false;
    std::vector<int> phases = invariant.phases;
    std::sort(phases.begin(), phases.end());
    return std::any_of(found_.begin(), found_.end(), [&](const Invariant& other) {
      if (other.kind == InvariantKind::Unsolved || !(std::fabs(other.T - invariant.T) <= kSameEvent)) return false;
      std::vector<int> others = other.phases;
      std::sort(others.begin(), others.end());
      if (others != phases || other.compositions.size() != invariant.compositions.size()) return false;
      // Two gaps of one phase close at one temperature at two compositions.
      for (std::size_t k = 0; k < other.compositions.size(); ++k)
        if (!(std::fabs(other.compositions[k] - invariant.compositions[k]) <= kSameEventComposition)) return false;
      return true;
    });
  }

  // The temperatures in [from, to], widened by the margin kept around each,
  // at which the lowest phase at x = 0 or x = 1 changes: where two of the
  // lines a + b·T cross.
  std::vector<double> pure_transitions(double from, double to) const {
    std::vector<double> found =
        equilibrium::pure_transitions(solver_.models(), from - 2 * kAroundTransition, to + 2 * kAroundTransition);
    std::sort(found.begin(), found.end());
    found.erase(
        std::unique(found.begin(), found.end(), [](double a, double b) { return b - a < 4 * kAroundTransition; }),
        found.end());
    return found;
  }

  // `near`, the envelope kAroundTransition from a pure component's
  // transition at T on the side of `limit`, where its ends are the lowest
  // pure phases there; else the envelope ten times as far, and so on, within
  // half the way to `limit`, until they are, each compared with the one
  // before: at an end where two phases' energies differ by less than the
  // envelope's tolerance, a field that just opened there is not seen, nor
  // what follows from it.
  Envelope away_from_transition(Envelope near, double T, double limit, const Envelope& lower, const Envelope& upper) {
    const double side = limit > T ? 1.0 : -1.0;
    const double farthest = 0.5 * std::fabs(limit - T);
    double offset = kAroundTransition;
    while (!ends_decided(near) && 10.0 * offset <= farthest) {
      offset *= 10.0;
      Envelope farther = at(T + side * offset, lower, upper);
      if (side > 0.0)
        between(near, farther);
      else
        between(farther, near);
      near = std::move(farther);
    }
    return near;
  }

  bool ends_decided(const Envelope& envelope) const {
    return !envelope.phases.empty() &&
           std::size_t(envelope.phases.front() - 1) == lowest_at_end(solver_.models(), 0, envelope.T) &&
           std::size_t(envelope.phases.back() - 1) == lowest_at_end(solver_.models(), 1, envelope.T);
  }

  Envelope at(double T, const Envelope& lower, const Envelope& upper) {
    std::vector<double> hints;
    std::vector<TieLine> gaps;
    for (const Envelope* e : {&lower, &upper})
      for (std::size_t k = 0; k < e->tielines.size(); ++k) {
        const TieLine& t = e->tielines[k];
        hints.push_back(t.x_a);
        hints.push_back(t.x_b);
        if (t.phase_a == t.phase_b && e->refined[k]) gaps.push_back(t);
      }
    --budget_;
    return solver_.at(T, hints, gaps);
  }

  // An invariant solved at T, with its kind.
  Invariant named(double T, std::vector<int> phases, std::vector<double> compositions,
                  MiddlePhase middle = MiddlePhase::Above) const {
    const InvariantKind kind = invariant_kind(solver_.models(), phases, compositions, middle);
    return {T, kind, std::move(phases), std::move(compositions)};
  }

  Invariant unsolved_invariant(std::vector<int> phases, double from, double to) const {
    std::sort(phases.begin(), phases.end());
    phases.erase(std::unique(phases.begin(), phases.end()), phases.end());
    Invariant invariant{0.5 * (from + to), InvariantKind::Unsolved, std::move(phases), {}};
    invariant.T_from = from;
    invariant.T_to = to;
    if (const auto jump = energy_jump(solver_.models(), invariant.phases, from, to)) {
      invariant.jumping_phase = jump->phase;
      invariant.jump = jump->size;
    }
    return invariant;
  }

  void unsolved(std::vector<int> phases, double from, double to) {
    found_.push_back(unsolved_invariant(std::move(phases), from, to));
  }

  // A change of known shape that did not solve, with its bracket.
  Invariant unsolved_change(const Shape& shape, const Envelope& lower, const Envelope& upper) {
    const Envelope& longer = shape.upper_longer ? upper : lower;
    const std::size_t k = shape.k;
    switch (shape.change) {
      case Change::ThreePhase:
        return unsolved_invariant({longer.phases[k - 1], longer.phases[k], longer.phases[k + 1]}, lower.T, upper.T);
      case Change::Critical:
        return unsolved_invariant({longer.tielines[k - 1].phase_a}, lower.T, upper.T);
      case Change::Congruent:
        return unsolved_invariant({longer.phases[k - 1], longer.phases[k]}, lower.T, upper.T);
      default:
        return unsolved_invariant(shape.phases, lower.T, upper.T);
    }
  }

  // Whether no phase lies below the line of the chemical potentials at T
  // by more than the energy tolerance: a solution that some phase undercuts
  // is a metastable equilibrium, not the map's. The potentials are those of
  // the first of the phases that is a curve away from its span's inner ends
  // (a compound's slope, or one at such an end, says nothing), with its
  // complement to the digits the solver kept.
  bool undercut(double T, const std::vector<int>& phases, const std::vector<double>& x,
                const std::vector<double>& y) const {
    for (std::size_t k = 0; k < phases.size(); ++k) {
      const PhaseModel& model = *solver_.models()[std::size_t(phases[k] - 1)];
      const auto curve = model.curve_at(T);
      // A phase at an inner end of its span has an infinite slope there.
      if (curve->point() || SpanLogit(*curve).at_inner_end(x[k])) continue;
      const Composition c = k < y.size() ? Composition::from_x_and_complement(x[k], y[k]) : Composition::from_x(x[k]);
      const double below = solver_.lowest_above_line(T, curve->mu_A(c), curve->mu_B(c));
      return below < -solver_.energy_tolerance(T);
    }
    return false;
  }

  // A gap or a field narrower than the composition grid can vanish from the
  // envelope a little before it closes, so a solution is taken anywhere
  // within a grid step of the interval in which the change was seen.
  bool within(double T) const { return T > 0.0 && T >= window_from_ && T <= window_to_; }

  // The complements of a three-phase solution, where every phase keeps them.
  void complete(Invariant& invariant, const std::array<double, 3>& y) const {
    if (std::all_of(invariant.phases.begin(), invariant.phases.end(),
                    [&](int p) { return solver_.models()[std::size_t(p - 1)]->keeps_minor_fraction(); }))
      invariant.complements.assign(y.begin(), y.end());
  }

  // The solution of one change, or nothing.
  std::optional<Invariant> solve(const Shape& shape, const Envelope& lower, const Envelope& upper) {
    const Envelope& longer = shape.upper_longer ? upper : lower;
    const double T0 = 0.5 * (lower.T + upper.T);
    const std::size_t k = shape.k;
    // Three phases around longer.phases[middle], when they solve.
    const auto three_phase = [&](std::size_t middle) -> std::optional<Invariant> {
      const TieLine& left = longer.tielines[middle - 1];
      const TieLine& right = longer.tielines[middle];
      const std::array<int, 3> phases{longer.phases[middle - 1], longer.phases[middle], longer.phases[middle + 1]};
      const std::array<double, 3> start{left.x_a, 0.5 * (left.x_b + right.x_a), right.x_b};
      const auto point = solve_three_phase(solver_.models(), {phases[0] - 1, phases[1] - 1, phases[2] - 1}, T0, start);
      if (!point || !within(point->T) || !in_order(*point)) return std::nullopt;
      Invariant invariant = named(point->T, {phases.begin(), phases.end()}, {point->x.begin(), point->x.end()},
                                  shape.upper_longer ? MiddlePhase::Above : MiddlePhase::Below);
      if (undercut(point->T, invariant.phases, invariant.compositions, {point->y.begin(), point->y.end()}))
        return std::nullopt;
      complete(invariant, point->y);
      return invariant;
    };
    if (shape.change == Change::ThreePhase) return three_phase(k);
    if (shape.change == Change::Critical) {
      // A gap's two entries with a third phase beside them, the phases on
      // one side going: either the gap closes, or one of its sides meets the
      // third phase (a monotectic, say). The three-phase solution, where
      // there is one, tells.
      const std::size_t n = longer.phases.size();
      if (k >= 2)
        if (auto found = three_phase(k - 1)) return found;
      if (k + 1 < n)
        if (auto found = three_phase(k)) return found;
      const TieLine& gap = longer.tielines[k - 1];
      const auto point = solve_critical(*solver_.models()[std::size_t(gap.phase_a - 1)], T0, 0.5 * (gap.x_a + gap.x_b));
      const auto inside = [&](const std::optional<PointInTx>& p) {
        return p && within(p->T) && p->x > gap.x_a - kCriticalOutsideGap && p->x < gap.x_b + kCriticalOutsideGap;
      };
      if (inside(point)) return named(point->T, {gap.phase_a}, {point->x});
      // No smooth top: the gap may close at a jump of G″.
      const double T_other = shape.upper_longer ? lower.T : upper.T;
      const auto at_jump = solve_critical_at_a_jump(*solver_.models()[std::size_t(gap.phase_a - 1)], longer.T, T_other,
                                                    gap.x_a, gap.x_b);
      if (inside(at_jump)) return named(at_jump->T, {gap.phase_a}, {at_jump->x});
      return std::nullopt;
    }
    if (shape.change == Change::Congruent) {
      const int a = longer.phases[k - 1], b = longer.phases[k];
      const double x = 0.5 * (longer.tielines[k - 1].x_b + longer.tielines[k].x_a);
      const auto point =
          solve_congruent(*solver_.models()[std::size_t(a - 1)], *solver_.models()[std::size_t(b - 1)], T0, x);
      if (!point || !within(point->T) || !(point->x > 0.0 && point->x < 1.0)) return std::nullopt;
      if (undercut(point->T, {a, b}, {point->x, point->x}, {})) return std::nullopt;
      return named(point->T, {std::min(a, b), std::max(a, b)}, {point->x, point->x});
    }
    return std::nullopt;
  }

  EnvelopeSolver& solver_;
  std::vector<Invariant>& found_;
  const Grid& grid_;
  double window_from_ = 0.0;
  double window_to_ = 0.0;
  int budget_ = 0;
};

}  // namespace

void find_events(EnvelopeSolver& solver, const Grid& grid, const Envelope& lower, const Envelope& upper,
                 std::vector<Invariant>& found) {
  EventFinder(solver, found, grid).between_grid(lower, upper);
}

}  // namespace equilibrium
