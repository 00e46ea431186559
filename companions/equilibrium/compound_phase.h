// A database phase in which every sublattice holds one element: a compound,
// a point in x. Its G at its point is the end member's energy (with G_mag).
//
// The envelope samples every phase over x, so a compound is given a parabola
// of curvature 2·kCompoundStiffness about its point, which keeps it a single
// sharp vertex of the hull. The solvers hold a compound at the point itself
// (PhaseCurve::point): a tangent to the parabola would be off it by (slope
// difference)/(2·kCompoundStiffness), up to 1e-8.
#pragma once

#include <memory>
#include <string>

#include "equilibrium/sublattice_phase.h"

namespace equilibrium {

inline constexpr double kCompoundStiffness = 1e12;  // J/mol

class CompoundPhase final : public SublatticePhase {
 public:
  CompoundPhase(const tdb::PhaseDescription& phase, SublatticeLayout layout, const std::string& A, const std::string& B)
      : SublatticePhase(phase, std::move(layout), A, B) {}

  class AtTemperature final : public Energy {
   public:
    AtTemperature(const CompoundPhase& phase, SublatticeSums sums) : phase_(&phase), sums_(std::move(sums)) {}
    EnergyAtX at(double x, double one_minus_x) const override;
    double G(double x, double one_minus_x) const override { return at(x, one_minus_x).G; }
    double G(double x, double one_minus_x, double, double) const override { return G(x, one_minus_x); }

   private:
    const CompoundPhase* phase_;
    SublatticeSums sums_;
  };
  AtTemperature at_temperature(double T) const { return {*this, sums_at(T)}; }
  std::unique_ptr<const Energy> energy_at(double T) const override;
  std::string_view model_name() const override { return "a compound"; }

  std::unique_ptr<const PhaseCurve> curve_at(double T) const override;
  std::unique_ptr<const PhaseCurve> slope_at(double T) const override;
  PhaseState state_at(double x, double T) const override;
  std::unique_ptr<const PhaseStates> states_at(double T) const override;
  bool is_point() const override { return true; }
  std::vector<double> grid_compositions() const override;
};

}  // namespace equilibrium
