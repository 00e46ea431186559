// A phase read from a database as the calculations at a point see it: G and
// its x-derivatives from the same curve the envelope and the solvers use (a
// compound's stiff parabola about its point included; at the point itself
// its slope is 0, so the potentials come from the other phase of the
// tie-line: is_point()), and its temperature derivatives.
//
// Method: ∂G/∂T is the model's own derivative at fixed x (at a phase's
// internal minimum the site fractions' own change does not enter, their
// derivative of G being 0). ∂²G/∂x∂T and ∂²G/∂T² are central differences of
// analytic first derivatives over ±kTemperatureStep: the rounding of a slope
// of ~100 J/(mol·K) over 2·h is below 1e-11, the h² term below 1e-8 of Cp.
// Special cases: at x = 0 (or 1) the minor component's potential is −∞ and
// the other's is G. Outside the phase's range G is +∞. Across a break of a
// piecewise function in T the differences mix the two pieces within ±h.
//
// Units: x the mole fraction of B, T in K, energies J/mol per mole of atoms.
#pragma once

#include <memory>
#include <string>

#include "equilibrium/compound_energy.h"
#include "equilibrium/phase_model.h"

namespace equilibrium {

class DatabasePhase final : public PhaseModel {
 public:
  DatabasePhase(std::string name, bool liquid, std::shared_ptr<const CompoundEnergy> energy)
      : name_(std::move(name)), liquid_(liquid), energy_(std::move(energy)) {}
  const std::string& name() const override { return name_; }
  bool liquid() const override { return liquid_; }
  double gas_constant() const override { return kDatabaseGasConstant; }
  PhaseState at(double x, double T) const override;
  bool is_point() const override { return energy_->kind() == PhaseKind::compound; }

 private:
  // ∂G/∂T at fixed x; a compound's at its own point.
  double G_T(double x, double T) const;

  std::string name_;
  bool liquid_ = false;
  std::shared_ptr<const CompoundEnergy> energy_;
};

}  // namespace equilibrium
