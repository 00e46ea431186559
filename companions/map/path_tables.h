// The paths of one alloy as CSV and as text: its equilibrium path (the phases,
// their compositions and amounts at every temperature) and its Scheil path
// (the liquid's composition and the solid fraction).
#pragma once

#include <string>
#include <vector>

#include "equilibrium/alloy_path.h"
#include "equilibrium/phase_map.h"
#include "equilibrium/scheil.h"
#include "cli/units.h"

namespace mapcli {

// One line per phase at each temperature of the path of the alloy x:
// T,phase,x_phase,phase_mole_fraction,invariant (phase_mass_fraction in
// weight percent); at an invariant the amount is empty and its kind given.
std::string fractions_csv(const std::vector<equilibrium::PathRow>& rows, const equilibrium::System& system, double x,
                          bool by_name, const cli::Units& units);
std::string fractions_text(const std::vector<equilibrium::PathRow>& rows, const equilibrium::System& system, double x,
                           const cli::Units& units);

// The solid's share of a Scheil row of the alloy x, in the amount `units`
// take (its mass share with weight percent).
double solid_amount(const equilibrium::ScheilRow& row, double x, const cli::Units& units);

// T,x_liquid,solid_mole_fraction,solid_phase,rest_freezes (the solid's
// solid_mass_fraction in weight percent); solid_phase empty
// above the liquidus and on the last row, rest_freezes 1 on the last row
// when the rest of the liquid freezes there.
std::string scheil_csv(const std::vector<equilibrium::ScheilRow>& rows, const equilibrium::System& system, double x,
                       bool by_name, const cli::Units& units);
std::string scheil_text(const std::vector<equilibrium::ScheilRow>& rows, const equilibrium::System& system, double x,
                        const cli::Units& units);

}  // namespace mapcli
