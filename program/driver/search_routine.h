// The routine the sweep asks for each equilibrium: SEARCH in the program; the
// benchmarks pass the reference search, the tests a scripted one.
#pragma once

#include <cstdint>

#include "model/newton_iteration.h"
#include "model/phase_tables.h"

namespace driver {

using SearchRoutine = void (*)(const model::PhaseTables&, std::int32_t, std::int32_t, float, model::Point&,
                               std::int32_t&, std::int32_t&);

}  // namespace driver
