// The whole run: results file, dialogue, temperature sweep, close.
#pragma once

#include "driver/command_line.h"

namespace driver {

// Runs the program from the first question to the last row and returns
// normally (exit status 0); failures end the process inside the text layer
// or the elementary functions.
void run_phase_diagram(const RunOptions& options = {});

}  // namespace driver
