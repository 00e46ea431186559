// A clock that stands still: every search reads the same second of the day,
// so a run repeats exactly.
#pragma once

#include <cstdint>

namespace driver {

// From now on every read of the time of day gives `second` after local
// midnight (0 to 86399), with no fraction.
void stop_clock_at(std::int32_t second);

}  // namespace driver
