// The shipped example answer files, read as phasediagram-map reads them.
#pragma once

#include <string>

#include "map/answer_file.h"
#include "source_file.h"

namespace maptest {

inline equilibrium::System example_system(const std::string& name) {
  equilibrium::System system = mapcli::read_answer_file(test_support::source_file("examples/" + name)).system;
  if (!system.phases.empty()) system.phases[0].liquid = true;
  return system;
}

}  // namespace maptest
