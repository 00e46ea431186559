// A database phase on any number of sublattices, each holding any of A, B and
// vacancies, with interactions of any order and reciprocal ones, magnetic
// ordering with its own site-fraction dependence: at each x, G is the least
// energy per mole of atoms over the site fractions that give x
// (site_fraction_search.h), the energy that of site_energy.h. The factory
// gives it the phases the two-sublattice and solution models cannot take.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "equilibrium/site_energy.h"
#include "equilibrium/site_fraction_search.h"
#include "equilibrium/sublattice_phase.h"

namespace equilibrium {

class ManySublatticePhase final : public SublatticePhase {
 public:
  // Throws std::invalid_argument for a phase of one composition whose
  // fractions still mix (no model here takes it) or a parameter it cannot
  // take (site_terms()).
  ManySublatticePhase(const tdb::PhaseDescription& phase, const std::string& A, const std::string& B);

  // The phase at one temperature. Not to be shared between threads (it keeps
  // the last point asked).
  class AtTemperature final : public Energy {
   public:
    AtTemperature(const ManySublatticePhase& phase, double T);
    EnergyAtX at(double x, double one_minus_x) const override;
    double G(double x, double one_minus_x) const override;
    double G(double x, double one_minus_x, double, double) const override { return G(x, one_minus_x); }
    // The site fractions of the minimum at x, in the order of site_energy.h's y.
    std::vector<double> site_fractions(double x, double one_minus_x) const;

   private:
    const SiteMinimum& minimum(double x, double one_minus_x, bool derivatives) const;

    // Behind pointers: the search refers to the energy, and both move with
    // this object.
    std::unique_ptr<const SiteEnergy> energy_;
    std::unique_ptr<const SiteFractionSearch> search_;
    // The last point asked: the solvers ask G, G′ and G″ at one point in turn.
    mutable double last_x_ = -1.0, last_one_minus_x_ = -1.0;
    mutable bool last_derivatives_ = false;
    mutable SiteMinimum last_;
  };
  AtTemperature at_temperature(double T) const { return {*this, T}; }
  std::unique_ptr<const Energy> energy_at(double T) const override;
  std::string_view model_name() const override {
    return "sublattices mixing atoms and vacancies, G the least over their site fractions";
  }

  std::unique_ptr<const PhaseCurve> curve_at(double T) const override;
  std::unique_ptr<const PhaseCurve> slope_at(double T) const override;
  PhaseState state_at(double x, double T) const override;
  std::vector<double> grid_compositions() const override;

  const SiteSpace& space() const { return space_; }

 private:
  ManySublatticePhase(const tdb::PhaseDescription& phase, SiteSpace space);

  SiteSpace space_;
  std::vector<SiteTerm> terms_;
  std::optional<tdb::MagneticOrdering> magnetic_;
};

// Whether `phase` (cut down to A, B and VA) needs this model: vacancies
// mixing with atoms, three species on a sublattice, more than two mixing
// sublattices, or magnetic parameters with more than one.
bool needs_many_sublattices(const tdb::PhaseDescription& phase);

}  // namespace equilibrium
