#include "map_files/row_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "equilibrium/common_tangent.h"
#include "equilibrium/lower_envelope.h"

namespace map_files {

using equilibrium::Composition;
using equilibrium::Envelope;
using equilibrium::EnvelopeSolver;
using equilibrium::PhaseCurve;
using equilibrium::System;
using equilibrium::TangentPair;
using equilibrium::TieLine;

namespace {

constexpr double kMatch = 1e-4;

// A common tangent of some two phases (or one phase with itself) within
// kMatch of (lo, hi), as the energies of its two ends.
struct Tangent {
  double mu_A = 0.0;
  double mu_B = 0.0;
};

std::optional<Tangent> tangent_near(const std::vector<std::unique_ptr<const PhaseCurve>>& at, double lo, double hi) {
  for (const auto& a : at)
    for (const auto& b : at) {
      const std::optional<TangentPair> pair = refine_common_tangent(*a, *b, lo, hi);
      if (pair && std::fabs(pair->x_a - lo) <= kMatch && std::fabs(pair->x_b - hi) <= kMatch) {
        const Composition c = Composition::from_x(pair->x_a);
        return Tangent{a->mu_A(c), a->mu_B(c)};
      }
    }
  return std::nullopt;
}

}  // namespace

bool RowCheck::agrees() const {
  return missed.empty() && std::all_of(tielines.begin(), tielines.end(),
                                       [](const CheckedTieLine& t) { return t.verdict == Verdict::Stable; });
}

// Method: the envelope at the row's temperature gives the stable tie-lines. A
// pair of the row is stable when both its ends lie within 1e-4 of the two
// ends of one of them, in either order. Otherwise Newton's method from the
// pair looks for a common tangent of any two phases, a phase with itself
// included, within 1e-4 of it; one that some phase undercuts is metastable,
// one that no phase undercuts is stable (the map's own tie-line, matched
// beyond the tolerance only through rounding), and a pair that is no tangent
// at all, or has an end outside (0, 1) or not a number, is out of place.
std::vector<RowCheck> check_rows(const System& system, const std::vector<results::ResultRow>& rows) {
  std::vector<RowCheck> checks;
  EnvelopeSolver solver(system);
  std::vector<double> hints;
  for (const results::ResultRow& row : rows) {
    RowCheck check;
    check.T = row.temperature;
    const Envelope envelope = std::isfinite(row.temperature) ? solver.at(row.temperature, hints) : Envelope{};
    std::vector<std::unique_ptr<const PhaseCurve>> at;
    for (const auto& model : solver.models()) at.push_back(model->curve_at(row.temperature));
    std::vector<bool> matched(envelope.tielines.size(), false);
    for (std::size_t k = 0; k < row.values.size(); k += 2) {
      CheckedTieLine pair{row.values[k],
                          k + 1 < row.values.size() ? row.values[k + 1] : std::numeric_limits<double>::quiet_NaN(),
                          Verdict::OutOfPlace};
      const double lo = std::min(pair.x_first, pair.x_second), hi = std::max(pair.x_first, pair.x_second);
      if (lo > 0.0 && hi < 1.0 && !envelope.phases.empty()) {
        for (std::size_t t = 0; t < envelope.tielines.size(); ++t) {
          const TieLine& stable = envelope.tielines[t];
          if (std::fabs(stable.x_a - lo) <= kMatch && std::fabs(stable.x_b - hi) <= kMatch) {
            pair.verdict = Verdict::Stable;
            matched[t] = true;
            break;
          }
        }
        if (pair.verdict != Verdict::Stable) {
          if (const std::optional<Tangent> tangent = tangent_near(at, lo, hi)) {
            const bool undercut = solver.lowest_above_line(row.temperature, tangent->mu_A, tangent->mu_B) <
                                  -solver.energy_tolerance(row.temperature);
            pair.verdict = undercut ? Verdict::Metastable : Verdict::Stable;
          }
        }
      }
      check.tielines.push_back(pair);
    }
    for (std::size_t t = 0; t < envelope.tielines.size(); ++t)
      if (!matched[t]) check.missed.push_back(envelope.tielines[t]);
    hints.clear();
    for (const TieLine& t : envelope.tielines) {
      hints.push_back(t.x_a);
      hints.push_back(t.x_b);
    }
    checks.push_back(std::move(check));
  }
  return checks;
}

}  // namespace map_files
