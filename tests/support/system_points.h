// A system with everything a point or path calculation needs: its envelope
// solver, its phases and its map over its own range.
#pragma once

#include <memory>
#include <vector>

#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_mapping.h"
#include "equilibrium/point_equilibrium.h"

namespace maptest {

struct SystemPoints {
  explicit SystemPoints(const equilibrium::System& system, double step = 1.0)
      : solver(system),
        models(equilibrium::phase_models(system)),
        map(equilibrium::compute_map(system, {double(system.TLOW), double(system.THIGH), step})),
        calculator(solver, models, map.invariants) {}
  equilibrium::EnvelopeSolver solver;
  std::vector<std::unique_ptr<equilibrium::PhaseModel>> models;
  equilibrium::PhaseMap map;
  equilibrium::PointCalculator calculator;
};

}  // namespace maptest
