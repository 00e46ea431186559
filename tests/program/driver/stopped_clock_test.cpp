// --seed S: every search draws its restarts exactly as if the clock stood at
// second S after local midnight, whatever the fraction of that second.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "driver/stopped_clock.h"
#include "model/phase_tables.h"
#include "model/search.h"
#include "numeric/seconds_since_midnight.h"

namespace {

std::int32_t standing_second = 0;
os::TimeOfDay late_in_the_second() {
  return {standing_second / 3600, standing_second / 60 % 60, standing_second % 60, 999};
}

struct Outcome {
  model::Point X{};
  std::int32_t IFLAG = 0;
  std::int32_t ITER = 0;
};

// A liquid and a solid with a lens, and a phase far above both: searches that
// converge at once, after restarts, and never.
std::vector<Outcome> searches() {
  const std::int32_t n = 3;
  std::vector<float> gpure(4 * n, 0.0f), lparam(6 * n, 0.0f);
  auto pure = [&](std::int32_t i, std::int32_t c, float a, float b) {
    gpure[model::gpure_offset(n, i, c, 1)] = a;
    gpure[model::gpure_offset(n, i, c, 2)] = b;
  };
  pure(2, 1, -10000.0f, 10.0f);
  pure(2, 2, -12000.0f, 10.0f);
  pure(3, 1, 1.0e6f, 0.0f);
  pure(3, 2, 1.0e6f, 0.0f);
  const model::PhaseTables tables{gpure.data(), lparam.data(), n};
  std::vector<Outcome> outcomes;
  for (std::int32_t i = 1; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) {
      if (i == j) continue;
      Outcome outcome;
      model::SEARCH(tables, i, j, 1100.0f, outcome.X, outcome.IFLAG, outcome.ITER);
      outcomes.push_back(outcome);
    }
  }
  return outcomes;
}

TEST(StoppedClock, SearchesMatchARunWhoseClockStoodAtThatSecond) {
  const numeric::TimeSource original = numeric::replace_time_source(late_in_the_second);
  for (std::int32_t second : {0, 43200, 86399}) {
    SCOPED_TRACE(second);
    standing_second = second;
    numeric::replace_time_source(late_in_the_second);
    const std::vector<Outcome> clock = searches();
    driver::stop_clock_at(second);
    const std::vector<Outcome> seeded = searches();
    ASSERT_EQ(clock.size(), seeded.size());
    for (std::size_t k = 0; k < clock.size(); ++k) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(clock[k].X), std::bit_cast<std::uint64_t>(seeded[k].X)) << k;
      EXPECT_EQ(clock[k].IFLAG, seeded[k].IFLAG);
      EXPECT_EQ(clock[k].ITER, seeded[k].ITER);
    }
  }
  numeric::replace_time_source(original);
}

}  // namespace
