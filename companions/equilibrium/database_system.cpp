#include "equilibrium/database_system.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "equilibrium/sublattice_phase.h"
#include "equilibrium/invariant_solver.h"
#include "equilibrium/phase_model.h"

namespace equilibrium {

namespace {
constexpr double kFrom = 300.0;
constexpr double kAboveMelting = 300.0;
constexpr double kMeltingSearchTo = 6000.0;
}  // namespace

System database_system(const BinarySelection& selection) {
  System system;
  for (const tdb::PhaseDescription& description : selection.phases) {
    Phase phase;
    phase.name = description.name;
    phase.liquid = description.liquid;
    try {
      phase.model = sublattice_phase(description, selection.A.name, selection.B.name);
    } catch (const std::invalid_argument& error) {
      throw std::invalid_argument("line " + std::to_string(description.line) + ": phase " + description.name + ": " +
                                  error.what());
    }
    system.phases.push_back(std::move(phase));
  }
  return system;
}

double default_database_from() { return kFrom; }

double default_database_to(const System& system) {
  double melting = kFrom;
  for (const Invariant& point : melting_points(phase_models(system), kFrom, kMeltingSearchTo))
    if (point.kind == InvariantKind::Melting) melting = std::max(melting, point.T);
  return std::ceil((melting + kAboveMelting) / 10.0) * 10.0;
}

}  // namespace equilibrium
