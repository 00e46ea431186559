// A database phase in which one sublattice mixes A and B: its fraction y of
// B is fixed by x, and G(x) = F(y)/N, F the energy per formula unit and N its
// atoms.
#pragma once

#include <memory>
#include <string>

#include "equilibrium/sublattice_phase.h"

namespace equilibrium {

class SolutionPhase final : public SublatticePhase {
 public:
  SolutionPhase(const tdb::PhaseDescription& phase, SublatticeLayout layout, const std::string& A, const std::string& B)
      : SublatticePhase(phase, std::move(layout), A, B) {}

  class AtTemperature final : public Energy {
   public:
    AtTemperature(const SolutionPhase& phase, SublatticeSums sums) : phase_(&phase), sums_(std::move(sums)) {}
    EnergyAtX at(double x, double one_minus_x) const override;
    double G(double x, double one_minus_x) const override;
    double G(double x, double one_minus_x, double ln_x, double ln_one_minus_x) const override;

   private:
    // The mixing sublattice's fractions of B and of A at x, within [0, 1];
    // false outside the phase's range.
    bool fractions(double x, double one_minus_x, double& y, double& c) const;
    EnergyAtX solution(double y, double c) const;
    const SolutionPhase* phase_;
    SublatticeSums sums_;
  };
  AtTemperature at_temperature(double T) const { return {*this, sums_at(T)}; }
  std::unique_ptr<const Energy> energy_at(double T) const override;
  std::string_view model_name() const override { return "a solution, one sublattice mixing"; }

  std::unique_ptr<const PhaseCurve> curve_at(double T) const override;
  std::unique_ptr<const PhaseCurve> slope_at(double T) const override;
  PhaseState state_at(double x, double T) const override;
  std::unique_ptr<const PhaseStates> states_at(double T) const override;
};

}  // namespace equilibrium
