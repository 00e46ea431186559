// A database phase in which two sublattices mix A and B (Laves, anti-site):
// at each x, G is the minimum of the energy over the site fractions on the
// line a1·y1 + a2·y2 = const, found globally (site_fraction_minimum.h).
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "equilibrium/site_fraction_minimum.h"
#include "equilibrium/sublattice_phase.h"

namespace equilibrium {

class TwoSublatticePhase final : public SublatticePhase {
 public:
  TwoSublatticePhase(const tdb::PhaseDescription& phase, SublatticeLayout layout, const std::string& A,
                     const std::string& B)
      : SublatticePhase(phase, std::move(layout), A, B) {}

  // Everything that does not depend on x, formed once per temperature. Not
  // to be shared between threads (it keeps the last point asked).
  class AtTemperature final : public Energy {
   public:
    AtTemperature(const TwoSublatticePhase& phase, SublatticeSums sums);
    EnergyAtX at(double x, double one_minus_x) const override;
    double G(double x, double one_minus_x) const override;
    double G(double x, double one_minus_x, double, double) const override { return G(x, one_minus_x); }

   private:
    const LineMinimum& minimum_on_line(double x, double one_minus_x) const;
    EnergyAtX two_sublattices(const LineMinimum& q) const;

    const TwoSublatticePhase* phase_;
    SublatticeSums sums_;
    // G on a line y2 = α − k·y1, with k = a1/a2: along_[n][e] multiplies y1^n·α^e.
    std::vector<std::vector<double>> along_;
    // Whether G along every line of constant x is convex at this
    // temperature, whatever x: one minimum on each line, found by any method.
    bool convex_along_lines_ = false;
    // The last point asked and its energy: the solvers ask G, G′ and G″ at
    // one point in turn, and would otherwise minimise over the site
    // fractions for each.
    mutable double last_x_ = -1.0, last_one_minus_x_ = -1.0;
    mutable EnergyAtX last_;
    // The last minimum over the site fractions: the envelope asks G alone,
    // and the solvers may then ask G′ at the same point.
    mutable double minimum_x_ = -1.0, minimum_one_minus_x_ = -1.0;
    mutable LineMinimum minimum_;
    // Where the last minimisation over the site fractions found a root: the
    // start for the next.
    mutable double last_root_ = std::numeric_limits<double>::quiet_NaN();
  };
  AtTemperature at_temperature(double T) const { return {*this, sums_at(T)}; }
  std::unique_ptr<const Energy> energy_at(double T) const override;
  std::string_view model_name() const override {
    return "two sublattices mixing, G the least over their site fractions";
  }

  std::unique_ptr<const PhaseCurve> curve_at(double T) const override;
  std::unique_ptr<const PhaseCurve> slope_at(double T) const override;
  PhaseState state_at(double x, double T) const override;
  std::vector<double> grid_compositions() const override;
};

}  // namespace equilibrium
