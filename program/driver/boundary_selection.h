// Which tie-lines bound one phase's single-phase range at one temperature.
#pragma once

#include <cstdint>

#include "driver/driver_state.h"
#include "driver/phase_lists.h"

namespace driver {

// Appends the boundaries of the phase whose lists are given to BOUND at
// NBOUND + 1 onward, as pairs (the phase's composition, the partner's), and
// advances NBOUND.
//
// With stable tie-lines on both sides: the innermost lower and the innermost
// upper tie-line (the last of equal rows on each side), only when the lower
// edge lies strictly below the upper one. With stable tie-lines on one side
// only: every tie-line at that side's innermost composition, provided no
// converged lower edge lies above a converged upper edge.
//
// The edges of the two-sided case are kept in `selection` from one call to
// the next. When no upper tie-line has its composition below 1 (so none can
// be picked), the lower tie-line is reported alone: reporting the upper edge
// would repeat a value left over from another phase or temperature.
void select_boundaries(const PhaseLists& lists, SelectionValues& selection, RealTable& BOUND, std::int64_t& NBOUND);

}  // namespace driver
