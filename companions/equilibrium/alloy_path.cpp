#include "equilibrium/alloy_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "equilibrium/tolerances.h"

namespace equilibrium {

std::vector<const Invariant*> invariants_met(std::span<const Invariant> invariants, double x, double from, double to) {
  std::vector<const Invariant*> met;
  for (const Invariant& invariant : invariants) {
    if (invariant.phases.size() != 3 || invariant.T < from || invariant.T > to) continue;
    const auto [lo, hi] = std::minmax_element(invariant.compositions.begin(), invariant.compositions.end());
    if (x >= *lo && x <= *hi) met.push_back(&invariant);
  }
  std::sort(met.begin(), met.end(), [](const Invariant* a, const Invariant* b) { return a->T < b->T; });
  return met;
}

// Method: the envelope at each temperature, seeded with the previous row's
// tie-line ends so that a field narrower than the solver's grid is followed.
// A grid temperature within kOnInvariant of an invariant is that invariant's
// row, not a second one.
std::vector<PathRow> equilibrium_path(const PointCalculator& points, std::span<const Invariant> invariants, double x,
                                      std::span<const double> temperatures) {
  std::vector<PathRow> rows;
  if (temperatures.empty()) return rows;
  const std::vector<const Invariant*> met = invariants_met(invariants, x, temperatures.front(), temperatures.back());
  std::size_t next = 0;
  std::vector<double> hints;
  const auto invariant_row = [&](const Invariant& invariant) {
    PathRow row{invariant.T, invariant.kind, {}};
    for (std::size_t k = 0; k < 3; ++k)
      row.phases.push_back(
          {invariant.phases[k], invariant.compositions[k], std::numeric_limits<double>::quiet_NaN(), {}});
    rows.push_back(std::move(row));
  };
  for (double T : temperatures) {
    bool on_invariant = false;
    while (next < met.size() && met[next]->T <= T + kOnInvariant) {
      on_invariant = on_invariant || std::fabs(met[next]->T - T) <= kOnInvariant;
      invariant_row(*met[next++]);
    }
    if (on_invariant) continue;
    const Envelope envelope = points.solver().at(T, hints);
    hints.clear();
    for (const TieLine& t : envelope.tielines) hints.insert(hints.end(), {t.x_a, t.x_b});
    rows.push_back({T, std::nullopt, points.phases_at(envelope, x)});
  }
  while (next < met.size()) invariant_row(*met[next++]);
  return rows;
}

}  // namespace equilibrium
