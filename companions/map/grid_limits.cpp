#include "map/grid_limits.h"

#include "cli/input_error.h"
#include "equilibrium/phase_mapping.h"
#include "map/map_tables.h"

namespace mapcli {

equilibrium::Grid checked_grid(const equilibrium::Grid& grid, const std::string& input, int line) {
  const std::string range =
      "the grid from " + shortest(grid.from) + " to " + shortest(grid.to) + " K at step " + shortest(grid.step) + " K";
  if (equilibrium::grid_size(grid) > kMaxTemperatures)
    throw cli::InputError(input, line,
                          range + " holds " + shortest(equilibrium::grid_size(grid)) + " temperatures; at most " +
                              std::to_string(int(kMaxTemperatures)) + " are mapped");
  if (equilibrium::grid_size(grid) == 0)
    throw cli::InputError(input, line, range + " holds no temperature: it runs backwards");
  if (!(grid.from > 0.0)) throw cli::InputError(input, line, range + " reaches 0 K or below");
  return grid;
}

}  // namespace mapcli
