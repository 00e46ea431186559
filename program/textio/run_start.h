// What the text layer needs before the first unit is used.
#pragma once

namespace textio {

// Makes the standard streams safe to use (see os::prepare_standard_streams)
// and arranges for a failing run to close every unit before it exits.
void begin_run();

}  // namespace textio
