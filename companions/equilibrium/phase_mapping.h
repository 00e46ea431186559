// The stable diagram of a system over a temperature grid: the envelope at
// every grid temperature, followed from one to the next, and the invariant
// points between them.
#pragma once

#include <cstddef>
#include <vector>

#include "equilibrium/phase_map.h"

namespace equilibrium {

// from, from + step, ... up to `to` (within a millionth of a step).
std::vector<double> grid_temperatures(const Grid& grid);
// How many temperatures grid_temperatures gives, without making them; 0 for
// a step that is not positive or a `to` below `from`.
double grid_size(const Grid& grid);

// The map of `system` on `grid`. Which phases are liquids (Phase::liquid)
// decides only the names of the invariants (invariant_kind.h).
PhaseMap compute_map(const System& system, const Grid& grid);

}  // namespace equilibrium
