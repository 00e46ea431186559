// How one temperature's search results become its row: a result with equal
// compositions counts as below, and only a search that stopped below the
// iteration cap counts as converged. Scripted outcomes stand in for the
// searches.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "driver/dialogue.h"
#include "driver/driver_state.h"
#include "driver/temperature_row.h"

namespace {

using driver::SearchOutcome;

constexpr std::int32_t kRanOut = 100001;

SearchOutcome converged(float x1, float x2, std::int32_t IFLAG, std::int32_t ITER = 7) {
  return {{x1, x2}, IFLAG, ITER};
}

driver::DriverState state_for(std::int32_t nphase) {
  driver::DriverState state;
  state.NPHASE = nphase;
  driver::create_tables(state);
  return state;
}

TEST(ResultFiling, EqualCompositionsCountAsBelowAndOnlyResultsUnderTheCapAsConverged) {
  struct Case {
    const char* name;
    std::int32_t nphase;
    std::map<std::pair<int, int>, SearchOutcome> outcomes;  // pairs not listed ran out
    std::vector<float> row;
  };
  const Case cases[] = {
      // Phase 1's only result is stable with both compositions equal: its
      // lower edge, reported as it stands.
      {"a stable result with equal compositions is a lower edge",
       2,
       {{{1, 2}, converged(0.4f, 0.4f, 1)}},
       {0.4f, 0.4f}},
      // An unstable result with equal compositions is a converged lower edge
      // too: at 0.35, above phase 1's stable upper edge at 0.3, it leaves the
      // phase with no range.
      {"an unstable result with equal compositions is a lower edge",
       3,
       {{{1, 2}, converged(0.3f, 0.6f, 1)}, {{1, 3}, converged(0.35f, 0.35f, 0)}},
       {}},
      // Phase 1 has one stable upper edge at 0.3; its other partner met the
      // test only at iteration 100000, which is no convergence, so its 0.5
      // below does not block the upper edge.
      {"a result at iteration 100000 is not converged",
       3,
       {{{1, 2}, converged(0.3f, 0.6f, 1)}, {{1, 3}, converged(0.5f, 0.2f, 0, 100000)}},
       {0.3f, 0.6f}},
      // The same at iteration 99999 is converged: a lower edge at 0.5 above
      // the upper edge at 0.3 leaves phase 1 with no range.
      {"a result at iteration 99999 is converged",
       3,
       {{{1, 2}, converged(0.3f, 0.6f, 1)}, {{1, 3}, converged(0.5f, 0.2f, 0, 99999)}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver::DriverState state = state_for(c.nphase);
    const std::int64_t NROW = driver::form_temperature_row(state, [&](std::int32_t I, std::int32_t J) {
      const auto found = c.outcomes.find({I, J});
      return found == c.outcomes.end() ? SearchOutcome{{0.5f, 0.5f}, 0, kRanOut} : found->second;
    });
    std::vector<float> row;
    for (std::int64_t k = 1; k <= NROW; ++k) row.push_back(state.ROW(k));
    EXPECT_EQ(c.row, row);
  }
}

}  // namespace
