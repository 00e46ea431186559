// The shipped example answer files, read as phasediagram-map reads them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "map/answer_file.h"

namespace maptest {

inline equilibrium::System example_system(const std::string& name) {
  std::ifstream file(std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/" + name);
  std::stringstream contents;
  contents << file.rdbuf();
  equilibrium::System system = mapcli::read_answer_file(contents.str()).system;
  if (!system.phases.empty()) system.phases[0].liquid = true;
  return system;
}

}  // namespace maptest
