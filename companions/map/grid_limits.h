// The grids phasediagram-map maps, from the command line or for each pair of
// a database: at most kMaxTemperatures temperatures, rising, above 0 K.
#pragma once

#include <string>

#include "equilibrium/phase_map.h"

namespace mapcli {

// The most temperatures one map takes, a pair's as much as the command line's.
inline constexpr double kMaxTemperatures = 100000;

// `grid` itself, or a cli::InputError naming `input` and `line` (0: no line),
// where its range comes from: "the grid from F to T K at step S K" holds
// too many temperatures, none (it runs backwards), or reaches 0 K.
equilibrium::Grid checked_grid(const equilibrium::Grid& grid, const std::string& input, int line);

}  // namespace mapcli
