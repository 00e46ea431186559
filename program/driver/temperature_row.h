// One temperature's row from its searches: every result filed in phase i's
// lists, each phase's boundaries selected, the list reduced, and the row
// written to the console and then to the results file.
#pragma once

#include <cstdint>
#include <functional>

#include "driver/driver_state.h"
#include "model/newton_iteration.h"

namespace driver {

// What one search hands back (IFLAG as the search left it, starting from 0).
struct SearchOutcome {
  model::Point X = {0.0f, 0.0f};
  std::int32_t IFLAG = 0;
  std::int32_t ITER = 0;
};

// The outcome of the search of phase I against phase J at this row's
// temperature. It is asked for every ordered pair of distinct phases, I = 1 to
// NPHASE and for each I every J from 1 to NPHASE but I, in that order, once.
using OutcomeSource = std::function<SearchOutcome(std::int32_t I, std::int32_t J)>;

// Files the outcomes, selects each phase's boundaries (the selection values
// of `state` carry over from the previous temperature) and reduces the list
// into state.ROW; returns NROW, the number of values after the temperature.
std::int64_t form_temperature_row(DriverState& state, const OutcomeSource& outcome_of);

// Forms the row of T as above and writes it to the console and then to the
// results file.
void write_temperature_row(DriverState& state, float T, const OutcomeSource& outcome_of);

}  // namespace driver
