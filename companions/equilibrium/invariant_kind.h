// How an invariant's kind is decided: from the phases that meet at it, its
// compositions, which of its phases are liquids, and on which side of it the
// middle one of three phases is stable. Every kind a map holds is named here.
#pragma once

#include <span>

#include "equilibrium/phase_map.h"
#include "equilibrium/phase_model.h"

namespace equilibrium {

// Where the middle one of three phases is stable: only above the invariant
// (it comes apart on cooling, the eutectic family) or only below it (it
// forms on cooling, the peritectic family).
enum class MiddlePhase { Above, Below };

// The kind of an invariant of the phases `models` at which `phases` meet (numbered from
// 1, in order of composition; at a pure component, the phase stable below
// first) at `compositions`. The cases, decided in this order:
// - no compositions: unsolved, a change seen within a bracket;
// - one phase: critical, the top of its miscibility gap;
// - two phases at x = 0 or x = 1: melting when the upper one is a liquid,
//   allotropic when it is not;
// - two phases at one composition inside (0, 1): congruent when either is a
//   liquid, congruent-transformation when neither is;
// - three phases, the middle one stable only above:
//   - the middle one liquid: monotectic when an outer one is liquid too,
//     eutectic when neither is;
//   - the middle one solid and an outer one liquid: metatectic;
//   - all solid: monotectoid when the middle phase is also an outer one (it
//     splits into another part of its own gap and a second solid), eutectoid
//     when it is not;
// - three phases, the middle one stable only below: syntectic with two outer
//   liquids, peritectic with one, peritectoid with none.
// `middle` tells only three phases apart.
InvariantKind invariant_kind(const PhaseModels& models, std::span<const int> phases,
                             std::span<const double> compositions, MiddlePhase middle = MiddlePhase::Above);

}  // namespace equilibrium
