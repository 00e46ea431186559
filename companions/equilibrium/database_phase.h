// A database phase's curve at one temperature, in the terms the envelope and
// the solvers ask of every phase: G and its first two x-derivatives. It is a
// weighted sum of the phase model at one or more temperatures, so that the
// same object also gives a temperature derivative (a central difference).
//
// A compound is a point in x. The envelope samples every phase over x, so a
// compound is given a parabola of curvature 2·kCompoundStiffness about its
// point, which keeps it a single sharp vertex of the hull. The solvers hold a
// compound at the point itself (PhaseAtT::point): a tangent to the parabola
// would be off it by (slope difference)/(2·kCompoundStiffness), up to 1e-8.
#pragma once

#include <utility>
#include <vector>

#include "equilibrium/compound_energy.h"

namespace equilibrium {

inline constexpr double kCompoundStiffness = 1e12;  // J/mol

class ModelCurve {
 public:
  // The phase at T.
  static ModelCurve at(const CompoundEnergy& phase, double T);
  // d/dT at T, by a central difference.
  static ModelCurve slope(const CompoundEnergy& phase, double T);

  double G(double x, double one_minus_x) const;
  // The same with the logarithms of x and 1 − x given.
  double G(double x, double one_minus_x, double ln_x, double ln_one_minus_x) const;
  double G_1(double x, double one_minus_x) const;
  double G_2(double x, double one_minus_x) const;
  // The energy at the end of the phase's range nearest x = 0 (or x = 1).
  double G_nearest_A() const;
  double G_nearest_B() const;

 private:
  template <typename Part>
  double sum(double x, double one_minus_x, Part part) const;

  const CompoundEnergy* phase_ = nullptr;
  std::vector<std::pair<double, CompoundEnergy::AtTemperature>> parts_;  // weight, model
  double weight_sum_ = 0.0;
};

}  // namespace equilibrium
