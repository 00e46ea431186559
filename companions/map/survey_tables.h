// The answers that survey many alloys at once, as text and CSV: the
// activities of A and B across x at a temperature (--activities), and the
// melting range of alloys (--liquidus).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cli/units.h"
#include "equilibrium/phase_map.h"
#include "equilibrium/point_equilibrium.h"
#include "map/melting_range.h"

namespace mapcli {

// One line a point: T,x,a_A,a_B,mu_A,mu_B,reference_A,reference_B; an activity
// of a component the alloy does not hold is 0 and its potential "-inf".
std::string activities_csv(const std::vector<equilibrium::PointEquilibrium>& points, const equilibrium::System& system,
                           bool by_name, const cli::Units& units);
std::string activities_text(const std::vector<equilibrium::PointEquilibrium>& points, const equilibrium::System& system,
                            const cli::Units& units);

// One line an alloy: x,T_liquidus,T_solidus,first_solid,x_first_solid,
// solidus_invariant; a temperature outside the map's range is empty.
using AlloyMelting = std::pair<double, MeltingRange>;  // the alloy's mole fraction, its range
std::string liquidus_csv(const std::vector<AlloyMelting>& ranges, const equilibrium::System& system, bool by_name,
                         const cli::Units& units);
std::string liquidus_text(const std::vector<AlloyMelting>& ranges, const equilibrium::System& system,
                          const cli::Units& units);

}  // namespace mapcli
