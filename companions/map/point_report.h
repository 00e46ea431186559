// The answers at points (T, x) as text for people, CSV and JSON: the phases
// with their compositions and amounts, the potentials and activities with
// their reference phases, and G, H, S, Cp of every phase and of the mixture.
#pragma once

#include <string>
#include <vector>

#include "equilibrium/phase_map.h"
#include "equilibrium/point_equilibrium.h"
#include "cli/units.h"

namespace mapcli {

std::string points_text(const std::vector<equilibrium::PointEquilibrium>& points, const equilibrium::System& system,
                        const cli::Units& units);

// One line per phase of each point and one for its mixture (phase
// "mixture"): T,x,phase,x_phase,phase_mole_fraction,G,H,S,Cp,mu_A,mu_B,a_A,
// a_B,reference_A,reference_B,invariant, the amount a phase_mass_fraction in
// weight percent. An open value is empty; −∞ is "-inf".
std::string points_csv(const std::vector<equilibrium::PointEquilibrium>& points, const equilibrium::System& system,
                       bool by_name, const cli::Units& units);

// Always in K and mole fractions, each phase's amount in moles per mole of
// alloy, and in weight percent also as "mass_amount", grams per gram; an open
// value is null, −∞ is "-inf".
std::string points_json(const std::vector<equilibrium::PointEquilibrium>& points, const equilibrium::System& system,
                        const cli::Units& units);

}  // namespace mapcli
