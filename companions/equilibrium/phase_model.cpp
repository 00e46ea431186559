// The one place that knows every model: which type a phase's records make.
// A new model is a file of its own and a line here.
#include "equilibrium/phase_model.h"

#include <cmath>

#include "equilibrium/answer_file_phase.h"
#include "equilibrium/compound_phase.h"
#include "equilibrium/many_sublattice_phase.h"
#include "equilibrium/solution_phase.h"
#include "equilibrium/two_sublattice_phase.h"

namespace equilibrium {

double PhaseModel::leaving_slope(int, double) const { return std::nan(""); }

namespace {

// A model that keeps nothing between compositions (a minimisation whose
// start carries over from one x to the next would not give state_at's bits).
class StatesOneByOne final : public PhaseStates {
 public:
  StatesOneByOne(const PhaseModel& model, double T) : model_(model), T_(T) {}
  PhaseState at(double x) const override { return model_.state_at(x, T_); }
  std::shared_ptr<const PhaseCurve> curve() const override { return model_.curve_at(T_); }
  std::shared_ptr<const PhaseCurve> slope() const override { return model_.slope_at(T_); }

 private:
  const PhaseModel& model_;
  double T_;
};

}  // namespace

std::unique_ptr<const PhaseStates> PhaseModel::states_at(double T) const {
  return std::make_unique<const StatesOneByOne>(*this, T);
}

std::shared_ptr<const SublatticePhase> sublattice_phase(const tdb::PhaseDescription& phase, const std::string& A,
                                                        const std::string& B) {
  if (needs_many_sublattices(phase)) return std::make_shared<const ManySublatticePhase>(phase, A, B);
  SublatticeLayout layout = sublattice_layout(phase, A);
  switch (layout.mixing) {
    case 0:
      return std::make_shared<const CompoundPhase>(phase, std::move(layout), A, B);
    case 1:
      return std::make_shared<const SolutionPhase>(phase, std::move(layout), A, B);
    default:
      return std::make_shared<const TwoSublatticePhase>(phase, std::move(layout), A, B);
  }
}

std::shared_ptr<const PhaseModel> phase_model(const Phase& phase) {
  if (phase.model) return phase.model;
  return std::make_shared<const AnswerFilePhase>(phase);
}

PhaseModels phase_models(const System& system) {
  PhaseModels models;
  for (const Phase& phase : system.phases) models.push_back(phase_model(phase));
  return models;
}

}  // namespace equilibrium
