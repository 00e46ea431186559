#include "map/melting_range.h"

#include <algorithm>

#include "equilibrium/alloy_path.h"
#include "equilibrium/scheil.h"
#include "equilibrium/tolerances.h"

// Method: the liquidus and the first solid are those of the Scheil path,
// which bisects the liquidus between grid temperatures; the solidus is
// bracketed by the first grid temperature below the liquidus without liquid
// and bisected like it, unless an invariant with a liquid lies in the
// bracket and holds the alloy's composition: then it is that invariant's
// temperature, as the map solved it.
// Special cases: an alloy not liquid alone at the top of the grid has no
// liquidus there, one keeping a liquid at the grid's foot no solidus; a pure
// component or a congruent point melts at one temperature, both ends alike.
// Accuracy: both ends to kLiquidusBracket of their temperature, or the
// invariant's own accuracy.

namespace mapcli {

namespace {

constexpr int kBisections = 60;

bool holds_liquid(const equilibrium::PointCalculator& points, double T, double x) {
  const std::vector<equilibrium::PhaseAtPoint> here = points.phases_at(points.solver().at(T), x);
  return std::any_of(here.begin(), here.end(), [&](const equilibrium::PhaseAtPoint& p) {
    return points.phases()[std::size_t(p.phase - 1)]->liquid();
  });
}

}  // namespace

MeltingRange melting_range(const equilibrium::PointCalculator& points,
                           std::span<const equilibrium::Invariant> invariants, double x,
                           std::span<const double> temperatures) {
  MeltingRange range;
  const std::vector<equilibrium::ScheilRow> scheil = equilibrium::scheil_path(points, invariants, x, temperatures);
  // The liquidus is the row before the first that forms a solid; a path that
  // never forms one stays liquid down to the grid's foot.
  const auto first = std::find_if(scheil.begin(), scheil.end(), [](const auto& row) { return row.solid_phase != 0; });
  if (first == scheil.begin() || first == scheil.end()) return range;
  const double liquidus = std::prev(first)->T;
  range.liquidus = liquidus;
  range.first_solid = first->solid_phase;
  range.x_first_solid = x;
  // An alloy without a freezing range (a pure component, a congruent point)
  // freezes whole at its liquidus.
  if (first->rest_freezes && first->T == liquidus) {
    range.solidus = liquidus;
    return range;
  }
  for (const equilibrium::PhaseAtPoint& p :
       points.phases_at(points.solver().at(liquidus - equilibrium::kBelowLiquidus), x))
    if (p.phase == range.first_solid) range.x_first_solid = p.x;

  double hi = liquidus;
  std::size_t k = temperatures.size();
  while (k > 0 && temperatures[k - 1] >= liquidus) --k;
  while (k > 0 && holds_liquid(points, temperatures[k - 1], x)) hi = temperatures[--k];
  if (k == 0) return range;
  double lo = temperatures[k - 1];
  for (const equilibrium::Invariant* invariant : equilibrium::invariants_met(invariants, x, lo, hi)) {
    const bool with_liquid = std::any_of(invariant->phases.begin(), invariant->phases.end(),
                                         [&](int phase) { return points.phases()[std::size_t(phase - 1)]->liquid(); });
    if (!with_liquid) continue;
    range.solidus = invariant->T;
    range.solidus_invariant = invariant->kind;
  }
  if (range.solidus) return range;
  for (int step = 0; step < kBisections && hi - lo > equilibrium::kLiquidusBracket * hi; ++step) {
    const double mid = 0.5 * (lo + hi);
    (holds_liquid(points, mid, x) ? hi : lo) = mid;
  }
  range.solidus = hi;
  return range;
}

}  // namespace mapcli
