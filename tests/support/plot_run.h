// Runs phasediagram-plot in a fresh folder holding `files`, and picks up the
// picture it was expected to write.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program_run.h"

namespace e2e {

struct PlotRun {
  ProgramRun run;
  std::optional<std::string> picture;  // nullopt when no such file is left
};

inline PlotRun run_plot(const std::vector<std::string>& arguments,
                        const std::vector<std::pair<std::string, std::string>>& files,
                        const std::string& picture_name = "diagram.svg", const std::string& standard_input = "") {
  RunOptions options;
  options.executable = PHASEDIAGRAM_PLOT_EXE;
  options.arguments = arguments;
  options.prepare = [&](const std::filesystem::path& folder) {
    for (const auto& [name, bytes] : files) write_file(folder / name, bytes);
  };
  PlotRun result{run_program(standard_input, options), std::nullopt};
  result.picture = read_file(result.run.folder / picture_name);
  return result;
}

}  // namespace e2e
