/*
 * Reads the wall clock once and splits it into the local hour, minute and second, with the
 * nanoseconds truncated to whole milliseconds.
 */
#include "os/time_of_day.h"

#include <ctime>

namespace os {

TimeOfDay local_time_of_day() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000)};
}

}  // namespace os
