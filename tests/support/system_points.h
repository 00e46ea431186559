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
        map(equilibrium::compute_map(system, {double(system.TLOW), double(system.THIGH), step})),
        calculator(solver, map.invariants),
        models(solver.models()) {}
  equilibrium::EnvelopeSolver solver;
  equilibrium::PhaseMap map;
  equilibrium::PointCalculator calculator;
  const equilibrium::PhaseModels& models;  // the calculator's
};

}  // namespace maptest
