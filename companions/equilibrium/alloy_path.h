// The equilibrium path of one alloy: at every temperature of a list, the
// stable phases with their compositions and amounts (a step diagram). Each
// three-phase invariant the alloy meets within the list's range is a row of
// its own at its exact temperature, with the amounts left open.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "equilibrium/phase_map.h"
#include "equilibrium/point_equilibrium.h"

namespace equilibrium {

struct PathRow {
  double T = 0.0;
  std::optional<InvariantKind> invariant;
  std::vector<PhaseAtPoint> phases;  // properties not filled
};

// `temperatures` ascending; `invariants` those of the calculator's map.
std::vector<PathRow> equilibrium_path(const PointCalculator& points, std::span<const Invariant> invariants, double x,
                                      std::span<const double> temperatures);

// The three-phase invariants whose composition span holds x, with T in
// [from, to], in order of T.
std::vector<const Invariant*> invariants_met(std::span<const Invariant> invariants, double x, double from, double to);

}  // namespace equilibrium
