// Pictures of maps drawn by running the plotting program, which ships beside
// this one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mapcli {

// phasediagram-plot in the folder of the running executable, when it is
// there and may be run.
std::optional<std::string> plot_beside_self();

// Runs `plot` with `arguments` and waits for it. Returns what went wrong (its
// exit status and first line of standard error), or nothing when it drew.
// Safe to call from several threads at once.
std::optional<std::string> run_plot(const std::string& plot, const std::vector<std::string>& arguments);

}  // namespace mapcli
