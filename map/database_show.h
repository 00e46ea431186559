// A binary taken from a database, as text for a person to check: the
// elements with their masses, every phase with its sublattices, model and
// parameters, and every phase left out with the reason.
#pragma once

#include <string>

#include "equilibrium/binary_selection.h"

namespace mapcli {

std::string database_text(const equilibrium::BinarySelection& selection);

}  // namespace mapcli
