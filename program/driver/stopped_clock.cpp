#include "driver/stopped_clock.h"

#include "numeric/seconds_since_midnight.h"

namespace driver {

namespace {

// Set once before the sweep starts and only read afterwards, from any thread.
std::int32_t stopped_second = 0;

os::TimeOfDay stopped_time_of_day() {
  return {stopped_second / 3600, stopped_second / 60 % 60, stopped_second % 60, 0};
}

}  // namespace

void stop_clock_at(std::int32_t second) {
  stopped_second = second;
  numeric::replace_time_source(stopped_time_of_day);
}

}  // namespace driver
