// A binary taken from a database as a system the map takes: each phase's G
// from its model, and the default temperature range of its map.
#pragma once

#include "equilibrium/binary_selection.h"
#include "equilibrium/phase_map.h"

namespace equilibrium {

// Phases in the selection's order. Throws std::invalid_argument, the message
// naming the phase, for a phase the model cannot take.
System database_system(const BinarySelection& selection);

// From 300 K to the higher melting point of the two elements plus 300 K,
// rounded up to 10 K: it holds the liquidus of every binary whose compounds
// melt less than 300 K above the higher element.
double default_database_from();
double default_database_to(const System& system);

}  // namespace equilibrium
