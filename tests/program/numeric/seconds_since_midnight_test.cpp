// The time of day behind the search's seed, read from a fixed clock: the
// rounding toward zero, the wrap into the day, and the seed it gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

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
  double seconds;     // exact
  std::int32_t seed;  // the truncated result, checked where T0 is 0 (the seed)
};

TEST_F(SecondsSinceMidnight, RoundsTowardZeroAndWrapsIntoTheDay) {
  const Case cases[] = {
      {"the last millisecond of the day rounds down, not up to 86400", {23, 59, 59, 999}, 0.0f, 86399.9921875, 86399},
      {"a T0 later in the day wraps the negative difference", {0, 0, 10, 500}, 20.0f, 86390.5, -1},
      {"midnight is 0 and is not wrapped", {0, 0, 0, 0}, 0.0f, 0.0, 0},
      {"noon", {12, 0, 0, 0}, 0.0f, 43200.0, 43200},
      {"one millisecond is 0.001 rounded toward zero, below the nearest 0.001f", {0, 0, 0, 1}, 0.0f, 0x1.0624dcp-10, 0},
      {"the difference is carried in double, not rounded to 32 bits", {0, 0, 1, 0}, 0.1f, 0.89999999850988388, -1},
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
  // No fixed time installed: the local clock, as localtime shows it, to
  // within a second (a read straddling midnight is tried again). The bounds
  // come from the same clock the program reads: time() may follow a coarser
  // clock that lags it by a tick and would put a correct reading out of range.
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec;
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t before = now();
    const double seconds = numeric::SECONDS_SINCE_MIDNIGHT(0.0f);
    const std::time_t after = now();
    std::tm local_before{}, local_after{};
    localtime_r(&before, &local_before);
    localtime_r(&after, &local_after);
    const int low = local_before.tm_hour * 3600 + local_before.tm_min * 60 + local_before.tm_sec;
    const int high = local_after.tm_hour * 3600 + local_after.tm_min * 60 + local_after.tm_sec;
    if (high < low) continue;
    EXPECT_GE(seconds, low);
    EXPECT_LT(seconds, high + 1);
    return;
  }
  FAIL() << "the clock kept crossing midnight";
}

}  // namespace
