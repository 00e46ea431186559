// The magnetic ordering energy of a phase with Curie (or Néel) temperature
// Tc and mean moment β per atom:
//
//   G_mag = R·T·ln(β + 1)·g(τ),  τ = T/Tc,
//
// g the polynomial of Inden, Hillert and Jarl for structure factor p
// (below τ = 1 in τ³, τ⁹, τ¹⁵ and 1/τ; above it in τ⁻⁵, τ⁻¹⁵, τ⁻²⁵).
#pragma once

namespace equilibrium {

struct MagneticFunction {
  double g = 0.0;
  double dg = 0.0;   // dg/dτ
  double d2g = 0.0;  // d²g/dτ²
};

// Special cases: τ = +∞ (Tc at or below 0) gives 0 for all three.
MagneticFunction magnetic_function(double tau, double structure_factor);

// A quantity with its derivatives in one variable: value, d/dv, d²/dv², and d/dT.
struct Varying {
  double v = 0.0, d1 = 0.0, d2 = 0.0, dT = 0.0;
};

// G_mag per formula unit and its derivatives, from Tc and β with theirs (both
// already divided by the antiferromagnetic factor where negative). A Tc or β
// at or below 0 orders nothing: all 0.
Varying magnetic_energy(double T, double RT, double R, const Varying& curie, const Varying& moment,
                        double structure_factor);

}  // namespace equilibrium
