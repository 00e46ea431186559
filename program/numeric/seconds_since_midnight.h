// The local time of day as seconds since the last local midnight, the source
// of the search's seed.
#pragma once

#include "os/time_of_day.h"

namespace numeric {

// The seconds from T0 to now, both counted from the last local midnight, in
// double: the time of day rounded toward zero to 32 bits, minus T0, plus 86400
// once if that is negative.
double SECONDS_SINCE_MIDNIGHT(float T0);

// Where the time of day is read. The default is the local clock of the OS
// layer; a test installs a fixed time. Returns the source it replaces.
using TimeSource = os::TimeOfDay (*)();
TimeSource replace_time_source(TimeSource source);

}  // namespace numeric
