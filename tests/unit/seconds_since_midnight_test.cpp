// The time of day behind the search's seed, read from a fixed clock: the
// rounding toward zero, the wrap into the day, and the seed it gives.
#include <gtest/gtest.h>

#include <cstdint>

#include "numeric/seconds_since_midnight.h"

namespace {

os::TimeOfDay fixed_time{};
os::TimeOfDay read_fixed_time() { return fixed_time; }

class SecondsSinceMidnight : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = numeric::replace_time_source(read_fixed_time); }
  void TearDown() override { numeric::replace_time_source(previous_); }

 private:
  numeric::TimeSource previous_ = nullptr;
};

struct Case {
  const char* name;
  os::TimeOfDay now;
  float T0;
  double seconds;      // exact
  std::int32_t seed;   // the truncated result, checked where T0 is 0 (the seed)
};

TEST_F(SecondsSinceMidnight, RoundsTowardZeroAndWrapsIntoTheDay) {
  const Case cases[] = {
      {"the last millisecond of the day rounds down, not up to 86400", {23, 59, 59, 999}, 0.0f, 86399.9921875, 86399},
      {"a T0 later in the day wraps the negative difference", {0, 0, 10, 500}, 20.0f, 86390.5, -1},
      {"midnight is 0 and is not wrapped", {0, 0, 0, 0}, 0.0f, 0.0, 0},
      {"noon", {12, 0, 0, 0}, 0.0f, 43200.0, 43200},
      {"one millisecond is 0.001 rounded toward zero, below the nearest 0.001f", {0, 0, 0, 1}, 0.0f,
       0x1.0624dcp-10, 0},
      {"the difference is carried in double, not rounded to 32 bits", {0, 0, 1, 0}, 0.1f,
       0.89999999850988388, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixed_time = c.now;
    const double seconds = numeric::SECONDS_SINCE_MIDNIGHT(c.T0);
    EXPECT_EQ(c.seconds, seconds);
    if (c.seed >= 0) {
      EXPECT_EQ(c.seed, static_cast<std::int32_t>(seconds));
    }
  }
}

TEST(SecondsSinceMidnightClock, ReadsTheLocalClockByDefault) {
  // No fixed time installed: the real clock, somewhere within the day.
  const double seconds = numeric::SECONDS_SINCE_MIDNIGHT(0.0f);
  EXPECT_GE(seconds, 0.0);
  EXPECT_LT(seconds, 86400.0);
}

}  // namespace
