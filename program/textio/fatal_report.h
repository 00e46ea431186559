// The end of a run that a severe run-time error stops.
#pragma once

#include <cstdint>

#include "textio/units.h"

namespace textio {

// Writes the severe error report for `number` (naming `unit` and its file when
// there is one, with the system's text for the unit's last system error),
// closes every unit and ends the process with 0xC0000000 + number.
[[noreturn]] void FATAL_REPORT(std::int32_t number, const TEXT_UNIT* unit);

}  // namespace textio
