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

}  // namespace cli
