#include "equilibrium/scheil.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "equilibrium/tolerances.h"

// Method: the Scheil equation dfL/fL = dxL/(xL − xS) is integrated step by
// step between temperatures: over a step the liquid goes from xL to the
// liquidus composition x_l, and with the solid's composition held at the mean
// xS of the step's two ends,
//   fL ← fL·(xL − xS)/(x_l − xS),
// which is exact when the solid's composition does not change (a solid that
// dissolves nothing: fL = x0/x_l all the way) and of second order in the step
// otherwise. Where the solid phase changes (a peritectic) the new solid's
// composition alone is used.
// A liquid miscibility gap: the two liquids are taken to stay in equilibrium
// with each other (mixing within and across them is complete) while solids
// are withdrawn, so the liquid is followed by its overall composition. Where
// it splits, nothing freezes; at an invariant of two liquids and a solid (a
// monotectic, a syntectic) the solid forms by the lever rule and the liquid
// that remains goes on.
// Special cases: an alloy that is a single solid at the liquidus (a pure
// component, a congruent point) freezes at once. The liquid reaching an
// invariant at which it lies between two solids ends the path. No liquid at
// the liquid's composition ends it too. The
// fraction of liquid kept over a step is held within [0, 1], so that a
// liquidus turning back towards the solid never makes liquid again.
// Accuracy: the liquidus is bisected to kLiquidusBracket of its temperature,
// or taken from the map where the alloy is a pure component or a congruent
// point, which the envelope sees only to its energy tolerance. The liquid's
// composition at each row is the envelope's tie-line end, refined to about
// 1e-15; the solid fraction carries the step's second-order error wherever
// the solid's composition changes. An invariant that ends the path is met at
// its own temperature, and a grid temperature within kOnInvariant of it is
// that invariant's row.

namespace equilibrium {

namespace {

constexpr int kBisections = 60;

// The liquid and solid ends of the tie-line holding x, if it is one.
struct LiquidSolid {
  double x_liquid = 0.0;
  double x_solid = 0.0;
  int solid = 0;
};

std::optional<LiquidSolid> liquid_solid(const std::vector<PhaseAtPoint>& here, const PhaseModels& phases) {
  if (here.size() != 2) return std::nullopt;
  const bool a_liquid = phases[std::size_t(here[0].phase - 1)]->liquid();
  const bool b_liquid = phases[std::size_t(here[1].phase - 1)]->liquid();
  if (a_liquid == b_liquid) return std::nullopt;
  const PhaseAtPoint& l = a_liquid ? here[0] : here[1];
  const PhaseAtPoint& s = a_liquid ? here[1] : here[0];
  return LiquidSolid{l.x, s.x, s.phase};
}

// One liquid, or two of a gap: nothing freezes here.
bool liquid_alone(const std::vector<PhaseAtPoint>& here, const PhaseModels& phases) {
  return !here.empty() && std::all_of(here.begin(), here.end(), [&](const PhaseAtPoint& p) {
    return phases[std::size_t(p.phase - 1)]->liquid();
  });
}

// At a three-phase invariant of two liquids and a solid, met by a liquid of
// overall composition x: the solid, and the liquid that remains beside it
// (the one beyond x from the solid, the other being used up).
std::optional<LiquidSolid> liquid_remaining(const Invariant& invariant, const PhaseModels& phases, double x) {
  std::optional<std::size_t> solid;
  for (std::size_t k = 0; k < 3; ++k)
    if (!phases[std::size_t(invariant.phases[k] - 1)]->liquid()) {
      if (solid) return std::nullopt;
      solid = k;
    }
  if (!solid) return std::nullopt;
  const double x_solid = invariant.compositions[*solid];
  std::optional<LiquidSolid> found;
  for (std::size_t k = 0; k < 3; ++k) {
    if (k == *solid) continue;
    const double x_l = invariant.compositions[k];
    const bool beyond = (x - x_solid) * (x_l - x) >= 0.0;
    if (beyond && (!found || std::fabs(x_l - x_solid) > std::fabs(found->x_liquid - x_solid)))
      found = LiquidSolid{x_l, x_solid, invariant.phases[*solid]};
  }
  return found;
}

}  // namespace

std::vector<ScheilRow> scheil_path(const PointCalculator& points, std::span<const Invariant> invariants, double x,
                                   std::span<const double> temperatures) {
  const PhaseModels& phases = points.phases();
  std::vector<ScheilRow> rows;
  if (temperatures.empty()) return rows;
  const auto at = [&](double T, double composition) { return points.phases_at(points.solver().at(T), composition); };
  if (!liquid_alone(at(temperatures.back(), x), phases)) return rows;

  // The liquidus: the highest temperature of the list below which the alloy
  // is no longer liquid alone, then bisection between the two.
  std::size_t k = temperatures.size() - 1;
  while (k > 0 && liquid_alone(at(temperatures[k - 1], x), phases)) --k;
  for (std::size_t j = temperatures.size() - 1; j > k; --j) rows.push_back({temperatures[j], x, 0.0, 0, false});
  if (k == 0) {
    rows.push_back({temperatures[0], x, 0.0, 0, false});
    return rows;
  }
  double hi = temperatures[k], lo = temperatures[k - 1];
  for (int step = 0; step < kBisections && hi - lo > kLiquidusBracket * hi; ++step) {
    const double mid = 0.5 * (lo + hi);
    (liquid_alone(at(mid, x), phases) ? hi : lo) = mid;
  }
  // An alloy of a pure component or of a congruent point melts at a point
  // the map solved exactly; the bisection above only sees it to within the
  // envelope's energy tolerance.
  for (const Invariant& invariant : invariants) {
    const bool one_composition = invariant.kind == InvariantKind::Melting || invariant.kind == InvariantKind::Congruent;
    if (one_composition && !invariant.compositions.empty() &&
        std::fabs(invariant.compositions[0] - x) < kSameComposition &&
        std::fabs(invariant.T - hi) < kNearLiquidus * (hi - lo + 1.0))
      hi = invariant.T;
  }
  rows.push_back({hi, x, 0.0, 0, false});
  // Just below the liquidus the solid and liquid of a pure component (or a
  // congruent point) differ by less than the envelope's energy tolerance, so
  // an alloy without a freezing range shows as such at the next temperature.
  std::vector<PhaseAtPoint> below = at(lo, x);
  if (!liquid_solid(below, phases)) {
    below = at(temperatures[k - 1], x);
    if (below.size() == 1 && !liquid_alone(below, phases)) {
      rows.push_back({hi, x, 1.0, below[0].phase, true});
      return rows;
    }
  }

  // Invariants that the liquid may meet: the liquid between two solids, or
  // two liquids and a solid.
  const auto is_liquid = [&](int phase) { return phases[std::size_t(phase - 1)]->liquid(); };
  std::vector<const Invariant*> ends;
  const double near_liquidus = kNearLiquidus * (hi - lo + 1.0);
  for (const Invariant& invariant : invariants) {
    if (invariant.phases.size() != 3) continue;
    const auto liquids = std::count_if(invariant.phases.begin(), invariant.phases.end(), is_liquid);
    if ((liquids == 1 && is_liquid(invariant.phases[1]) && invariant.T < hi) ||
        (liquids == 2 && invariant.T < hi + near_liquidus))
      ends.push_back(&invariant);
  }
  std::sort(ends.begin(), ends.end(), [](const Invariant* a, const Invariant* b) { return a->T > b->T; });

  // A first solid that forms from two liquids forms at their invariant's
  // temperature: the walk below starts above it, so as to meet it.
  double previous_T = hi;
  for (const Invariant* invariant : ends)
    if (std::fabs(invariant->T - hi) < near_liquidus &&
        std::count_if(invariant->phases.begin(), invariant->phases.end(), is_liquid) == 2) {
      const auto [lo_x, hi_x] = std::minmax_element(invariant->compositions.begin(), invariant->compositions.end());
      if (x > *lo_x && x < *hi_x) {
        rows.back().T = invariant->T;
        previous_T = temperatures[k];
      }
    }
  double f_liquid = 1.0, x_liquid = x;
  // The first solid's composition: the tie-line just below the liquidus.
  std::optional<LiquidSolid> previous = liquid_solid(below, phases);
  const auto step_to = [&](double T, const LiquidSolid& now) {
    double x_solid = now.x_solid;
    if (previous && previous->solid == now.solid) x_solid = 0.5 * (previous->x_solid + now.x_solid);
    const double kept = (x_liquid - x_solid) / (now.x_liquid - x_solid);
    f_liquid *= std::clamp(kept, 0.0, 1.0);
    x_liquid = now.x_liquid;
    previous = now;
    rows.push_back({T, x_liquid, 1.0 - f_liquid, now.solid, false});
  };
  for (std::size_t j = k; j-- > 0;) {
    const double T = temperatures[j];
    // Invariants the liquid meets on the way: a step ends on each. One of
    // two liquids and a solid leaves a liquid that goes on.
    bool on_invariant = false;
    for (;;) {
      const auto end = std::find_if(ends.begin(), ends.end(), [&](const Invariant* invariant) {
        if (!(invariant->T < previous_T && invariant->T >= T - kOnInvariant)) return false;
        const auto [lo_x, hi_x] = std::minmax_element(invariant->compositions.begin(), invariant->compositions.end());
        return x_liquid >= *lo_x && x_liquid <= *hi_x;
      });
      if (end == ends.end()) break;
      const Invariant& invariant = **end;
      if (const std::optional<LiquidSolid> remaining = liquid_remaining(invariant, phases, x_liquid)) {
        step_to(invariant.T, *remaining);
        previous_T = invariant.T;
        on_invariant = !(invariant.T > T + kOnInvariant);
        continue;
      }
      const int solid = previous ? previous->solid : invariant.phases[0];
      const std::size_t s = invariant.phases[0] == solid ? 0 : 2;
      step_to(invariant.T, {invariant.compositions[1], invariant.compositions[s], solid});
      rows.push_back({invariant.T, x_liquid, 1.0, 0, true});
      return rows;
    }
    if (on_invariant) continue;  // the grid temperature's row is the invariant's
    const std::vector<PhaseAtPoint> here = at(T, x_liquid);
    const std::optional<LiquidSolid> now = liquid_solid(here, phases);
    if (!now) {
      if (!liquid_alone(here, phases)) {
        rows.push_back({T, x_liquid, 1.0, here.size() == 1 ? here[0].phase : 0, true});
        return rows;
      }
      rows.push_back({T, x_liquid, 1.0 - f_liquid, 0, false});
    } else {
      step_to(T, *now);
    }
    previous_T = T;
  }
  return rows;
}

}  // namespace equilibrium
