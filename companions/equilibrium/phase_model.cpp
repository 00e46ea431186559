#include "equilibrium/phase_model.h"

#include "equilibrium/database_phase_model.h"
#include "equilibrium/gibbs_energy.h"

namespace equilibrium {

// Every quantity of PhaseAtT is linear in its coefficients (R·T among them),
// and each coefficient is linear in T: the T-derivative of a quantity is the
// same quantity formed from the coefficients' slopes.
double AnswerFilePhase::gas_constant() const { return kGasConstant; }

PhaseState AnswerFilePhase::at(double x, double T) const {
  const Composition c = Composition::from_x(x);
  const PhaseAtT now = PhaseAtT::of(phase_, T);
  const PhaseAtT slope = PhaseAtT::slope_in_T(phase_);
  PhaseState s;
  s.G = now.G(c);
  s.G_x = now.G_1(c);
  s.G_xx = now.G_2(c);
  s.G_T = slope.G(c);
  s.G_xT = slope.G_1(c);
  s.G_TT = 0.0;
  s.mu_A = now.mu_A(c);
  s.mu_B = now.mu_B(c);
  s.mu_A_T = slope.mu_A(c);
  s.mu_B_T = slope.mu_B(c);
  return s;
}

std::vector<std::unique_ptr<PhaseModel>> phase_models(const System& system) {
  std::vector<std::unique_ptr<PhaseModel>> models;
  for (const Phase& phase : system.phases) {
    if (phase.model) models.push_back(std::make_unique<DatabasePhase>(phase.name, phase.liquid, phase.model));
    else models.push_back(std::make_unique<AnswerFilePhase>(phase));
  }
  return models;
}

}  // namespace equilibrium
