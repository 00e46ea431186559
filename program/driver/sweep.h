// The temperature sweep: every whole temperature of the range, every ordered
// pair of distinct phases, one result row per temperature.
#pragma once

#include <cstdint>

#include "driver/driver_state.h"
#include "driver/search_routine.h"
#include "model/search.h"

namespace driver {

// For each temperature from TLOW to THIGH: searches every phase against every
// other, files the results, selects each phase's boundaries, reduces them and
// writes the row to the console and then to the results file.
//
// `threads` searches run side by side (0: one for every processor this
// process may run on; 1: one after another on the calling thread, as the
// sweep always did). The rows are the same for every count: only the calling
// thread files, selects and writes, in the sweep's order.
void sweep_temperatures(DriverState& state, SearchRoutine search = model::SEARCH, std::int32_t threads = 1);

// The number of temperatures, THIGH - TLOW + 1 in 32-bit arithmetic (wrapping).
std::int32_t temperature_count(std::int32_t TLOW, std::int32_t THIGH);

// The temperature `step` places after TLOW, in 32-bit arithmetic like the
// count: a range that wraps past the largest integer goes on from the smallest.
std::int32_t temperature_at(std::int32_t TLOW, std::int32_t step);

}  // namespace driver
