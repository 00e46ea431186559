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
