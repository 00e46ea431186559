// A database's map names its phases only; the pictures that draw their
// energies form them again from the database the map carries, through the
// same reader and models the map was computed with.
#pragma once

#include <string>

#include "equilibrium/phase_map.h"

namespace plot {

// Gives each phase of `map` its model. Throws cli::InputError, naming `input`,
// when the map carries no database or its database no longer gives the
// map's elements and phases.
void restore_database_phases(equilibrium::PhaseMap& map, const std::string& input);

}  // namespace plot
