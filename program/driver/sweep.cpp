/*
 * Decides how many threads the temperature sweep uses and hands it either to the side-by-side
 * sweep or to a serial loop. Both produce rows through write_temperature_row, one temperature at a
 * time from TLOW.
 */
#include "driver/sweep.h"

#include <algorithm>

#include "driver/parallel_sweep.h"
#include "driver/temperature_row.h"
#include "os/processors.h"

namespace driver {

namespace {

// As many threads as asked for, but never more than there are searches.
std::int32_t thread_count(std::int32_t threads, std::int32_t NPHASE, std::int32_t count) {
  // With fewer than two phases there are no pairs to search, so one thread is enough.
  if (NPHASE < 2) return 1;
  const std::int64_t wanted = threads > 0 ? threads : os::usable_processor_count();
  const std::int64_t pairs = static_cast<std::int64_t>(NPHASE) * (NPHASE - 1);
  // The clamp only applies when both pairs and count are below the wanted number. For example,
  // NPHASE = 2, count = 3 and 8 processors give min(8, 2 × 3) = 6 threads.
  if (pairs >= wanted || count >= wanted) return static_cast<std::int32_t>(wanted);
  return static_cast<std::int32_t>(std::min(wanted, pairs * count));
}

void sweep_one_search_at_a_time(DriverState& state, SearchRoutine search, std::int32_t count) {
  const model::PhaseTables tables = state.phase_tables();
  for (std::int32_t step = 0; step < count; ++step) {
    const auto T = static_cast<float>(temperature_at(state.TLOW, step));
    // The search runs inside the callback, so each pair is searched at the moment the row asks for
    // it, in the row's own I, J order.
    write_temperature_row(state, T, [&](std::int32_t I, std::int32_t J) {
      SearchOutcome outcome;
      search(tables, I, J, T, outcome.X, outcome.IFLAG, outcome.ITER);
      return outcome;
    });
  }
}

}  // namespace

std::int32_t temperature_count(std::int32_t TLOW, std::int32_t THIGH) {
  // Works in unsigned arithmetic, so a reversed range gives zero or a negative count. For example,
  // TLOW = 300 and THIGH = 200 give -99. A span wider than the largest int32 can also come out
  // negative.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(THIGH) - static_cast<std::uint32_t>(TLOW) + 1u);
}

std::int32_t temperature_at(std::int32_t TLOW, std::int32_t step) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(TLOW) + static_cast<std::uint32_t>(step));
}

void sweep_temperatures(DriverState& state, SearchRoutine search, std::int32_t threads) {
  const std::int32_t count = temperature_count(state.TLOW, state.THIGH);
  // A count of zero or less writes no rows.
  if (count <= 0) return;
  const std::int32_t threads_to_use = thread_count(threads, state.NPHASE, count);
  if (threads_to_use > 1) {
    sweep_side_by_side(state, search, count, threads_to_use);
    return;
  }
  sweep_one_search_at_a_time(state, search, count);
}

}  // namespace driver
