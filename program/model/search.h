// The common-tangent search: the two-phase equilibrium of phases I and J at
// temperature T, and whether any phase undercuts it.
#pragma once

#include <array>
#include <cstdint>

#include "model/newton_iteration.h"
#include "model/phase_tables.h"

namespace model {

// X(1) is the composition in phase I, X(2) in phase J. ITER below 100000
// means converged; only then is X an equilibrium. IFLAG is set to 1 when the
// equilibrium is converged and no phase has a lower Gibbs energy at either
// contact point; otherwise it is left as the caller set it. The restart
// sequence is seeded from the whole seconds since local midnight, so calls
// within one clock second draw the same restart points.
void SEARCH(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T, Point& X, std::int32_t& IFLAG,
            std::int32_t& ITER);

// The same search with every iteration formed by the model routines one by
// one: the slow reference that SEARCH must match bit for bit.
void SEARCH_REFERENCE(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T, Point& X, std::int32_t& IFLAG,
                      std::int32_t& ITER);

// True when some phase K has a lower Gibbs energy than phase I at X(1) or
// than phase J at X(2). Every K is asked, in increasing order.
bool undercut_by_some_phase(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T, const Point& X);

}  // namespace model
