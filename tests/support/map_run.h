// Runs phasediagram-map with `arguments` in `folder`, which `prepare` fills first.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "program_run.h"

namespace e2e {

inline ProgramRun run_map(std::vector<std::string> arguments, const std::filesystem::path& folder,
                          std::function<void(const std::filesystem::path&)> prepare = {}) {
  RunOptions options;
  options.executable = PHASEDIAGRAM_MAP_EXE;
  options.arguments = std::move(arguments);
  options.folder = folder;
  options.prepare = std::move(prepare);
  return run_program("", options);
}

}  // namespace e2e
