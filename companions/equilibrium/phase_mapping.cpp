#include "equilibrium/phase_mapping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "equilibrium/event_finder.h"
#include "equilibrium/invariant_solver.h"
#include "equilibrium/lower_envelope.h"
#include "equilibrium/tolerances.h"

// Method: the envelope is computed at every grid temperature, sampling also
// the ends of the previous temperature's tie-lines, so that a field narrower
// than the composition grid, once found, is followed. Its converged tie-lines
// and its single-phase ranges are the map's rows at that temperature. Where
// the stable phases differ between two grid temperatures, the event finder
// (event_finder.h) solves what opened or closed between them. A field that
// opens and closes again within one step leaves the two ends alike: the
// height of every phase above the envelope at the last three grid
// temperatures is fitted by a parabola in T, and where one dips to the
// envelope, the envelope there is compared with the ends. The transitions of
// the pure components come from their lines a + b·T (melting_points), exact.
// Special cases: a tie-line whose tangent did not converge is no row but an
// unsolved change at its own temperature (a bracket of width 0). An interval
// is looked inside at most once. A system without phases has no melting
// points. A grid whose step is not positive, or whose `to` lies below its
// `from`, has no temperatures and gives an empty map.
// Accuracy: tie-lines to the envelope's accuracy (lower_envelope.cpp),
// invariants to the direct solvers' (event_finder.cpp). A field that opens
// and closes within one step, and that no phase's fitted dip points to, is
// not seen: the grid step is the map's resolution in T for such fields.
// Invariants are kept in order of T, those of one T in the order found.

namespace equilibrium {

namespace {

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
  return std::floor((grid.to - grid.from) / grid.step + kGridEndSlack) + 1.0;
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
  std::optional<Envelope> previous;
  std::vector<Envelope> recent;                                    // the last three grid temperatures' envelopes
  double probed_below = -std::numeric_limits<double>::infinity();  // the last interval looked inside
  std::vector<double> hints;
  std::vector<TieLine> gaps;  // the previous temperature's gaps, followed
  for (double T : grid_temperatures(grid)) {
    Envelope envelope = solver.at(T, hints, gaps);
    // Only a converged tangent is a tie-line; the state there is unsolved.
    for (std::size_t k = 0; k < envelope.tielines.size(); ++k) {
      const TieLine& t = envelope.tielines[k];
      if (envelope.refined[k]) {
        map.tielines.push_back(t);
        continue;
      }
      Invariant unsolved{
          T, InvariantKind::Unsolved, {std::min(t.phase_a, t.phase_b), std::max(t.phase_a, t.phase_b)}, {}};
      if (unsolved.phases[0] == unsolved.phases[1]) unsolved.phases.pop_back();
      unsolved.T_from = unsolved.T_to = T;
      map.invariants.push_back(std::move(unsolved));
    }
    for (const SinglePhaseRange& range : envelope.single_phase_ranges()) {
      // Tie-lines on either side that overlap leave the phase no range: its
      // state there is unsolved, not a range that runs backwards.
      if (range.x_from > range.x_to) {
        Invariant unsolved{T, InvariantKind::Unsolved, {range.phase}, {}};
        unsolved.T_from = unsolved.T_to = T;
        map.invariants.push_back(std::move(unsolved));
        continue;
      }
      map.single_phase.push_back(range);
    }
    if (previous && previous->phases != envelope.phases)
      find_events(solver, map.grid, *previous, envelope, map.invariants);
    recent.push_back(envelope);
    if (recent.size() > 3) recent.erase(recent.begin());
    if (recent.size() == 3) {
      if (const std::optional<double> dip = dip_between(recent[0], recent[1], recent[2])) {
        const Envelope& lower = *dip < recent[1].T ? recent[0] : recent[1];
        const Envelope& upper = *dip < recent[1].T ? recent[1] : recent[2];
        if (lower.T > probed_below && lower.phases == upper.phases) {
          probed_below = lower.T;
          const Envelope inside = solver.at(*dip, hints, gaps);
          // A field that opens and closes again between the two temperatures.
          if (inside.phases != lower.phases) {
            find_events(solver, map.grid, lower, inside, map.invariants);
            find_events(solver, map.grid, inside, upper, map.invariants);
          }
        }
      }
    }
    hints.clear();
    gaps.clear();
    for (std::size_t k = 0; k < envelope.tielines.size(); ++k) {
      const TieLine& t = envelope.tielines[k];
      hints.push_back(t.x_a);
      hints.push_back(t.x_b);
      if (t.phase_a == t.phase_b && envelope.refined[k]) gaps.push_back(t);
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
