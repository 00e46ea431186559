/*
 * Forms and writes one temperature's row. For each phase I, the lists are reset and the outcome
 * against every other phase J is filed. select_boundaries then adds that phase's boundaries to
 * BOUND, and NBOUND carries on from phase to phase. After the last phase, reversed duplicates are
 * blanked and the row is compacted. outcome_of is called in I, then J order. The serial sweep runs
 * the search inside it, and the side-by-side sweep reads stored slots in that same order.
 */
#include "driver/temperature_row.h"

#include <vector>

#include "driver/boundary_selection.h"
#include "driver/phase_lists.h"
#include "driver/row_reduction.h"
#include "model/search.h"
#include "textio/free_write.h"
#include "textio/units.h"

namespace driver {

namespace {

constexpr std::int32_t kConverged = model::kIterationCap;  // ITER below this: converged

// Only XBELOW and XABOVE are zeroed. The tie tables keep older entries, and only their counts
// start from zero in the new lists.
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
void file_result(PhaseLists& lists, const SearchOutcome& outcome) {
  const model::Point& X = outcome.X;
  // Every converged result is filed here whatever its IFLAG, while only IFLAG 1 results also go to
  // the tie-lines below.
  if (outcome.ITER < kConverged) {
    if (X[0] >= X[1]) {
      lists.NBELOW += 1;
      lists.XBELOW(lists.NBELOW) = X[0];
    } else if (X[0] < X[1]) {
      lists.NABOVE += 1;
      lists.XABOVE(lists.NABOVE) = X[0];
    }
  }
  if (outcome.IFLAG == 1) {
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
  // A record holds the temperature first, followed by the NROW values of the row.
  items.emplace_back(T);
  for (std::int64_t k = 1; k <= NROW; ++k) items.emplace_back(ROW(k));
  textio::FREE_WRITE(textio::kConsoleOutputUnit, items);
  // The same items go to the results file after the console.
  textio::FREE_WRITE(textio::kResultsUnit, items);
}

}  // namespace

std::int64_t form_temperature_row(DriverState& state, const OutcomeSource& outcome_of) {
  // NBOUND starts at zero for each temperature and is passed by reference to select_boundaries for
  // every phase.
  std::int64_t NBOUND = 0;
  for (std::int32_t i = 1; i <= state.NPHASE; ++i) {
    PhaseLists lists = fresh_lists(state);
    for (std::int32_t j = 1; j <= state.NPHASE; ++j) {
      if (j == i) continue;
      file_result(lists, outcome_of(i, j));
    }
    select_boundaries(lists, state.selection, state.BOUND, NBOUND);
  }
  // Duplicates are only removed once every phase has contributed, since a tie-line's reverse comes
  // from its partner phase.
  remove_reversed_duplicates(state.BOUND, NBOUND);
  return compact_row(state.BOUND, NBOUND, state.ROW);
}

void write_temperature_row(DriverState& state, float T, const OutcomeSource& outcome_of) {
  const std::int64_t NROW = form_temperature_row(state, outcome_of);
  write_row(T, state.ROW, NROW);
}

}  // namespace driver
