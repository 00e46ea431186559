// The temperature sweep with its searches run side by side.
//
// The calling thread and `threads` - 1 workers take the searches in the
// serial sweep's order (temperature after temperature, and at each the phase
// I = 1 to NPHASE against every other phase J) and run them wherever they
// finish first. Only the calling thread files results and writes rows: a
// temperature's row is written as soon as its searches and every earlier row
// are done, between two of its own searches, so the rows, the results file
// and a failure's report are those of the serial sweep.
//
// The searches run at most a fixed window ahead of the first row not yet
// written (two temperatures' worth and a few dozen per thread), so the memory
// held does not grow with the range: a range of two billion temperatures
// writes its first row as soon as its first searches are done.
#pragma once

#include <cstdint>

#include "driver/driver_state.h"
#include "driver/search_routine.h"

namespace driver {

// `count` temperatures from TLOW (at least 1) of a system of at least two
// phases, on `threads` threads (at least 2) in all.
void sweep_side_by_side(DriverState& state, SearchRoutine search, std::int32_t count, std::int32_t threads);

}  // namespace driver
