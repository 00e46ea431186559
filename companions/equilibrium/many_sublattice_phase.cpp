#include "equilibrium/many_sublattice_phase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "equilibrium/binary_selection.h"
#include "equilibrium/sublattice_curve.h"

// Method: G, G′, G″ and ∂G/∂T are the search's at the minimum
// (site_fraction_search.h); the curve's G‴, G⁗ and the T-differences are
// sublattice_curve.h's. The samples and the certificate are formed once per
// temperature, when the curve is made.
// Special cases: outside the range G is +∞; at its ends G′ is ∓∞.
// Accuracy: the search's.

namespace equilibrium {

bool needs_many_sublattices(const tdb::PhaseDescription& phase) {
  int mixing = 0;
  for (const std::vector<std::string>& list : phase.species) {
    if (list.size() > 2) return true;
    if (list.size() == 2) {
      if (list[0] == kVacancy || list[1] == kVacancy) return true;
      ++mixing;
    }
  }
  if (mixing > 2) return true;
  if (mixing < 2) return false;
  for (const tdb::PhaseParameter& p : phase.parameters)
    if (p.quantity != tdb::PhaseQuantity::gibbs_energy) return true;
  return false;
}

namespace {

std::pair<double, double> checked_range(const tdb::PhaseDescription& phase, const SiteSpace& space) {
  const std::vector<double> members = space.end_member_compositions();
  if (members.empty()) throw std::invalid_argument(phase.name + ": no end member holds atoms");
  const auto [lo, hi] = std::minmax_element(members.begin(), members.end());
  if (!(*lo < *hi)) throw std::invalid_argument(phase.name + ": one composition only, yet its fractions mix");
  return {*lo, *hi};
}

}  // namespace

ManySublatticePhase::ManySublatticePhase(const tdb::PhaseDescription& phase, const std::string& A, const std::string& B)
    : ManySublatticePhase(phase, site_space(phase, A, B)) {}

ManySublatticePhase::ManySublatticePhase(const tdb::PhaseDescription& phase, SiteSpace space)
    : SublatticePhase(phase, checked_range(phase, space)),
      space_(std::move(space)),
      terms_(site_terms(phase, space_)),
      magnetic_(phase.magnetic) {}

ManySublatticePhase::AtTemperature::AtTemperature(const ManySublatticePhase& phase, double T)
    : energy_(std::make_unique<const SiteEnergy>(phase.space_, phase.terms_, phase.magnetic_, T)),
      search_(std::make_unique<const SiteFractionSearch>(*energy_)) {}

const SiteMinimum& ManySublatticePhase::AtTemperature::minimum(double x, double one_minus_x, bool derivatives) const {
  if (x != last_x_ || one_minus_x != last_one_minus_x_ || (derivatives && !last_derivatives_)) {
    last_ = search_->minimum(x, one_minus_x, derivatives);
    last_x_ = x, last_one_minus_x_ = one_minus_x, last_derivatives_ = derivatives;
  }
  return last_;
}

EnergyAtX ManySublatticePhase::AtTemperature::at(double x, double one_minus_x) const {
  const SiteMinimum& m = minimum(x, one_minus_x, true);
  if (m.outside) return {std::numeric_limits<double>::infinity()};
  EnergyAtX e;
  e.G = m.G, e.dG_dx = m.G_x, e.d2G_dx2 = m.G_xx, e.dG_dT = m.G_T;
  return e;
}

double ManySublatticePhase::AtTemperature::G(double x, double one_minus_x) const {
  return minimum(x, one_minus_x, false).G;
}

std::vector<double> ManySublatticePhase::AtTemperature::site_fractions(double x, double one_minus_x) const {
  return minimum(x, one_minus_x, false).y;
}

std::unique_ptr<const SublatticePhase::Energy> ManySublatticePhase::energy_at(double T) const {
  return std::make_unique<const AtTemperature>(at_temperature(T));
}

std::unique_ptr<const PhaseCurve> ManySublatticePhase::curve_at(double T) const { return weighted_curve_at(*this, T); }
std::unique_ptr<const PhaseCurve> ManySublatticePhase::slope_at(double T) const { return weighted_slope_at(*this, T); }
PhaseState ManySublatticePhase::state_at(double x, double T) const { return weighted_state_at(*this, x, T); }

// The compositions of the end members, where an ordered phase's G bends most
// sharply, with samples close about them.
std::vector<double> ManySublatticePhase::grid_compositions() const {
  return bends_about(space_.end_member_compositions());
}

}  // namespace equilibrium
