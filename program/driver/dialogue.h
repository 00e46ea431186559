// The dialogue: the questions on the console and the answers into the state.
#pragma once

#include "driver/driver_state.h"
#include "driver/prompts.h"

namespace driver {

// Creates the eight tables for state.NPHASE, in the order the dialogue
// creates them, uninitialised.
void create_tables(DriverState& state);

// Asks for the number of phases, creates every table, asks for each phase's
// pure energies and then its interaction parameters, and finally for the
// temperature range. There are no defaults and no second chances: bad input
// ends the run in the text layer.
void run_dialogue(DriverState& state, const PromptSet& prompts = kCp949Prompts);

}  // namespace driver
