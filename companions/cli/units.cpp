#include "cli/units.h"

namespace cli {

// w = 100·x·MB / (x·MB + (1 − x)·MA), and its inverse; both exact at 0 and 1.
double Units::composition(double x) const {
  if (!weight_percent) return x;
  return 100.0 * x * mass_B / (x * mass_B + (1.0 - x) * mass_A);
}

double Units::mole_fraction(double composition) const {
  if (!weight_percent) return composition;
  const double moles_B = composition / mass_B, moles_A = (100.0 - composition) / mass_A;
  return moles_B / (moles_A + moles_B);
}

// The mass of a mole of atoms of composition x is M(x) = (1 − x)·MA + x·MB,
// so n moles of a phase at x_p in a mole of alloy at x weigh n·M(x_p) of the
// alloy's M(x); these shares add up to 1 as the moles do.
double Units::amount(double moles, double x_phase, double x_alloy) const {
  if (!weight_percent) return moles;
  const auto molar_mass = [&](double x) { return (1.0 - x) * mass_A + x * mass_B; };
  return moles * molar_mass(x_phase) / molar_mass(x_alloy);
}

}  // namespace cli
