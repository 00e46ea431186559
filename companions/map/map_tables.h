// The map as text: the tie-line and invariant tables (CSV) and the system as
// read, for a person to check against what was meant.
#pragma once

#include <string>
#include <vector>

#include "equilibrium/phase_map.h"
#include "cli/units.h"

namespace equilibrium {
struct PhaseAtPoint;
}

namespace mapcli {

// The shortest decimal form that reads back to the same double.
std::string shortest(double value);

// The name of a phase numbered from 1 as `labels` show it, or its number when
// not `by_name`.
std::string phase_label(const equilibrium::System& system, int phase, bool by_name,
                        const cli::PhaseLabels& labels = {});

// The label of `phase` where it is the `second` of two sets of one phase, the
// far side of its own miscibility gap: a database names it as its second
// composition set, "FCC_A1#2"; an answer file repeats the name.
std::string set_label(const equilibrium::System& system, int phase, bool by_name, bool second,
                      const cli::PhaseLabels& labels = {});

// The k-th phase of a list in order of composition, the far side of a gap
// named as its second set.
std::string listed_label(const std::vector<equilibrium::PhaseAtPoint>& phases, std::size_t k,
                         const equilibrium::System& system, bool by_name, const cli::PhaseLabels& labels = {});

// "T,phase_a,x_a,phase_b,x_b", one line per tie-line in the map's order.
// Phases by number from 1, or by name when `by_name`; temperatures and
// compositions in `units` ("T_C", "w_a" ... for Celsius and weight percent).
std::string tielines_csv(const equilibrium::PhaseMap& map, bool by_name, const cli::Units& units = {});

// "T,kind,phases,compositions", phases and compositions joined with ';'. An
// unsolved change gives its bracket "from;to" as T.
std::string invariants_csv(const equilibrium::PhaseMap& map, bool by_name, const cli::Units& units = {});

// One message for each change the map could not solve, naming its interval
// and phases: "warning: a change of phases 2;4 between 900.25 and 900.5 K was
// not solved".
std::vector<std::string> unsolved_warnings(const equilibrium::PhaseMap& map, bool by_name);

// The phases a database's map is drawn without because their model is
// missing, each with its reason, and what to do: "warning: the map is
// incomplete without SIGMA: SIGMA needs ..., which is not modelled; ...".
// Empty when there are none.
std::vector<std::string> left_out_warnings(const equilibrium::PhaseMap& map);

// Every phase's G(A), G(B), L1, L2, L3 as a + b·T, which phases are liquids,
// and the temperature range of the answer file and of the grid.
std::string system_text(const equilibrium::System& system, const equilibrium::Grid& grid);

}  // namespace mapcli
