// Where a phase's Gibbs energy jumps between two temperatures: a database
// whose functions change pieces at a temperature where their values agree
// only to the digits printed. No equilibrium lies at such a jump, so a
// change of phases there cannot be solved, and the map says why.
#pragma once

#include <optional>
#include <vector>

#include "equilibrium/phase_model.h"

namespace equilibrium {

struct EnergyJump {
  int phase = 0;      // numbered from 1
  double size = 0.0;  // J/mol, the largest at either end of the phase's range
};

// The phase of `phases` (numbered from 1) whose energy jumps most within
// [T_from, T_to], if one does.
std::optional<EnergyJump> energy_jump(const PhaseModels& models, const std::vector<int>& phases, double T_from,
                                      double T_to);

}  // namespace equilibrium
