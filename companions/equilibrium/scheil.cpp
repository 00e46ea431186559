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
// Special cases: an alloy that is a single solid at the liquidus (a pure
// component, a congruent point) freezes at once. The liquid reaching an
// invariant at which it lies between the two other phases ends the path.
// Two liquids or no liquid at the liquid's composition ends it too. The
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

bool liquid_alone(const std::vector<PhaseAtPoint>& here, const PhaseModels& phases) {
  return here.size() == 1 && phases[std::size_t(here[0].phase - 1)]->liquid();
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

  // Invariants at which the liquid lies between the two other phases.
  std::vector<const Invariant*> ends;
  for (const Invariant& invariant : invariants) {
    if (invariant.phases.size() != 3 || !phases[std::size_t(invariant.phases[1] - 1)]->liquid()) continue;
    if (invariant.T < hi) ends.push_back(&invariant);
  }
  std::sort(ends.begin(), ends.end(), [](const Invariant* a, const Invariant* b) { return a->T > b->T; });

  double f_liquid = 1.0, x_liquid = x, previous_T = hi;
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
    // An invariant the liquid meets on the way: the step ends on it.
    const auto end = std::find_if(ends.begin(), ends.end(), [&](const Invariant* invariant) {
      if (!(invariant->T < previous_T && invariant->T >= T - kOnInvariant)) return false;
      const auto [lo_x, hi_x] = std::minmax_element(invariant->compositions.begin(), invariant->compositions.end());
      return x_liquid >= *lo_x && x_liquid <= *hi_x;
    });
    if (end != ends.end()) {
      const Invariant& invariant = **end;
      const int solid = previous ? previous->solid : invariant.phases[0];
      const std::size_t s = invariant.phases[0] == solid ? 0 : 2;
      step_to(invariant.T, {invariant.compositions[1], invariant.compositions[s], solid});
      rows.push_back({invariant.T, x_liquid, 1.0, 0, true});
      return rows;
    }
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
