#include "driver/sweep.h"

#include <vector>

#include "driver/boundary_selection.h"
#include "driver/phase_lists.h"
#include "driver/row_reduction.h"
#include "textio/free_write.h"
#include "textio/units.h"

namespace driver {

namespace {

constexpr std::int32_t kConverged = model::kIterationCap;  // ITER below this: converged

PhaseLists fresh_lists(DriverState& state) {
  PhaseLists lists;
  lists.stride = state.NPHASE;
  lists.TIEBELOW_data = state.TIEBELOW.data();
  lists.TIEABOVE_data = state.TIEABOVE.data();
  lists.XBELOW_data = state.XBELOW.data();
  lists.XABOVE_data = state.XABOVE.data();
  for (std::int32_t k = 1; k <= state.NPHASE; ++k) {
    state.XBELOW(k) = 0.0f;
    state.XABOVE(k) = 0.0f;
  }
  return lists;
}

// Equal compositions count as below; a NaN satisfies neither test and is
// filed nowhere.
void file_result(PhaseLists& lists, const model::Point& X, std::int32_t IFLAG, std::int32_t ITER) {
  if (ITER < kConverged) {
    if (X[0] >= X[1]) {
      lists.NBELOW += 1;
      lists.XBELOW(lists.NBELOW) = X[0];
    } else if (X[0] < X[1]) {
      lists.NABOVE += 1;
      lists.XABOVE(lists.NABOVE) = X[0];
    }
  }
  if (IFLAG == 1) {
    if (X[0] >= X[1]) {
      lists.NTBELOW += 1;
      lists.TIEBELOW(lists.NTBELOW, 1) = X[0];
      lists.TIEBELOW(lists.NTBELOW, 2) = X[1];
    } else if (X[0] < X[1]) {
      lists.NTABOVE += 1;
      lists.TIEABOVE(lists.NTABOVE, 1) = X[0];
      lists.TIEABOVE(lists.NTABOVE, 2) = X[1];
    }
  }
}

// The console sees the row first, then the results file; each record reaches
// the system the moment it is complete.
void write_row(float T, const RealTable& ROW, std::int64_t NROW) {
  std::vector<textio::WriteItem> items;
  items.reserve(static_cast<std::size_t>(NROW) + 1);
  items.emplace_back(T);
  for (std::int64_t k = 1; k <= NROW; ++k) items.emplace_back(ROW(k));
  textio::FREE_WRITE(textio::kConsoleOutputUnit, items);
  textio::FREE_WRITE(textio::kResultsUnit, items);
}

}  // namespace

std::int32_t temperature_count(std::int32_t TLOW, std::int32_t THIGH) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(THIGH) - static_cast<std::uint32_t>(TLOW) + 1u);
}

void sweep_temperatures(DriverState& state, SearchRoutine search) {
  const model::PhaseTables tables = state.phase_tables();
  const std::int32_t count = temperature_count(state.TLOW, state.THIGH);
  model::Point X = {0.0f, 0.0f};
  std::int32_t IFLAG = 0;
  std::int32_t ITER = 0;
  for (std::int32_t step = 0; step < count; ++step) {
    // TLOW + step in 32-bit arithmetic, like the count: a range that wraps
    // past the largest integer goes on from the smallest.
    const auto ITEMP =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(state.TLOW) + static_cast<std::uint32_t>(step));
    const auto T = static_cast<float>(ITEMP);
    std::int64_t NBOUND = 0;
    for (std::int32_t i = 1; i <= state.NPHASE; ++i) {
      PhaseLists lists = fresh_lists(state);
      for (std::int32_t j = 1; j <= state.NPHASE; ++j) {
        if (j == i) continue;
        IFLAG = 0;
        search(tables, i, j, T, X, IFLAG, ITER);
        file_result(lists, X, IFLAG, ITER);
      }
      select_boundaries(lists, state.selection, state.BOUND, NBOUND);
    }
    remove_reversed_duplicates(state.BOUND, NBOUND);
    const std::int64_t NROW = compact_row(state.BOUND, NBOUND, state.ROW);
    write_row(T, state.ROW, NROW);
  }
}

}  // namespace driver
