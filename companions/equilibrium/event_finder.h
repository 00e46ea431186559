// The invariants between two envelopes of the map: where the sequence of
// stable phases along x differs between two temperatures, what opened or
// closed between them, solved directly for its temperature and compositions.
#pragma once

#include <vector>

#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_map.h"

namespace equilibrium {

// Appends to `found` the invariants of `system` between the envelopes
// `lower` and `upper` (lower.T < upper.T): two neighbouring temperatures of
// `grid`, or one of them and a temperature within the step whose phases
// differ. `solver` gives the envelopes inside the interval. Each change is
// solved exactly or recorded as unsolved with the bracket it was seen in; a
// solution is kept within a step of the interval, never below 0 K nor
// further than a step outside the grid.
void find_events(EnvelopeSolver& solver, const Grid& grid, const Envelope& lower, const Envelope& upper,
                 std::vector<Invariant>& found);

}  // namespace equilibrium
