// The temperature sweep: every whole temperature of the range, every ordered
// pair of distinct phases, one result row per temperature.
#pragma once

#include "driver/driver_state.h"
#include "model/search.h"

namespace driver {

// For each temperature from TLOW to THIGH: searches every phase against every
// other, files the results, selects each phase's boundaries, reduces them and
// writes the row to the console and then to the results file. The search
// routine is SEARCH; the benchmarks pass the reference to measure against it.
using SearchRoutine = void (*)(const model::PhaseTables&, std::int32_t, std::int32_t, float, model::Point&,
                               std::int32_t&, std::int32_t&);
void sweep_temperatures(DriverState& state, SearchRoutine search = model::SEARCH);

// The number of temperatures, THIGH - TLOW + 1 in 32-bit arithmetic (wrapping).
std::int32_t temperature_count(std::int32_t TLOW, std::int32_t THIGH);

}  // namespace driver
