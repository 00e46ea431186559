// The window of a map's picture: the temperatures it shows, a window the user
// chose (--trange) or for a database's map, whose range runs far above its
// liquid by default, up to a little above the highest temperature where a
// solid is stable; and the compositions it shows (--xrange).
#pragma once

#include <optional>

#include "equilibrium/phase_map.h"

namespace plot {

struct TemperatureWindow {
  double low = 0.0;  // K
  double high = 0.0;
};

// The map with only its rows and invariants within `window` (K), its grid
// cut to it. A window beyond the map's grid leaves that end as it is.
equilibrium::PhaseMap cropped_map(equilibrium::PhaseMap map, TemperatureWindow window);

// The map with only what lies between the mole fractions `low` and `high`:
// a tie-line, a single-phase range or an invariant's line reaching beyond
// them is cut at them, one wholly beyond is left out (a congruent or
// critical point too).
equilibrium::PhaseMap cropped_compositions(equilibrium::PhaseMap map, double low, double high);

// The database map's window above its highest solid, or nothing when that
// lies near the top of the grid anyway (or no solid is stable).
std::optional<TemperatureWindow> above_liquidus(const equilibrium::PhaseMap& map);

}  // namespace plot
