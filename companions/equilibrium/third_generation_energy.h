// The two terms of third-generation descriptions of the elements that are
// not sums of a·Tⁿ, per mole of atoms:
//
//   Einstein    G_E  = 3·R·T·ln(1 − exp(−θ/T)),
//   two-state   G_GD = −R·T·ln(1 + exp(−G_d/(R·T))),
//
// θ the Einstein temperature, G_d the energy of the amorphous state above the
// liquid, each interpolated over the site fractions as the database gives
// it. The Einstein term replaces the Debye-like T³ below room temperature of
// second-generation descriptions (Chen and Sundman, J. Phase Equilib. 22
// (2001) 631); the two-state term lets a liquid pass continuously to its
// amorphous state (Ågren, Phys. Chem. Liq. 18 (1988) 123; Becker, Ågren,
// Baricco et al., Phys. Status Solidi B 251 (2014) 33). The
// database's own polynomial, with its zero-point energy, stays in G.
#pragma once

#include "equilibrium/magnetic_energy.h"
#include "tdb/database_description.h"

namespace equilibrium {

// G_E with its derivatives, from θ with its own (d1, d2 in one composition
// variable, dT in T). θ at or below 0, which interaction parameters alone
// can give, has no modes to excite: all 0.
Varying einstein_energy(double T, double R, const Varying& theta);

// G_GD with its derivatives, from G_d with its own.
Varying two_state_energy(double T, double R, const Varying& gd);

// θ = exp(L) with its derivatives, for a database that stores L = ln θ.
Varying exponential(const Varying& L);

// How a phase gives its Einstein temperature. Throws std::invalid_argument
// where it gives both θ and ln θ: no interpolation joins the two.
enum class EinsteinForm { none, theta, log_theta };
EinsteinForm einstein_form(const tdb::PhaseDescription& phase);

}  // namespace equilibrium
