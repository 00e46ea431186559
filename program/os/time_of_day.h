// The local time of day, to the millisecond.
#pragma once

namespace os {

struct TimeOfDay {
  int hour;         // 0..23
  int minute;       // 0..59
  int second;       // 0..59 (60 on a leap second)
  int millisecond;  // 0..999
};

TimeOfDay local_time_of_day();

}  // namespace os
