// A phase map drawn as phasediagram-plot draws it from its options: thinned
// when denser than a page shows, cropped to the window asked for (or to a
// little above the liquidus), named after its elements, and answering a
// question (--gibbs, --teach, --fractions, --scheil) when one is asked. The
// plot program and the Python module both draw through here, so that the
// same map and options give the same bytes.
#pragma once

#include <functional>
#include <string>

#include "equilibrium/phase_map.h"
#include "plot/plot_command_line.h"

namespace plot {

// --wt without --masses, for an input that does not give the masses: only a
// database's map does, which is known once the input is read.
inline const std::string kMissingMasses = "--wt needs the molar masses: --masses MA,MB";

// The picture's bytes in options.format. `say` receives each warning the
// program prints on standard error (a thinned map, rows beyond the map).
// Throws cli::InputError for what cannot be drawn and cli::UsageError for a
// question or a unit the map cannot answer.
std::string draw_phase_map(equilibrium::PhaseMap map, const Options& options,
                           const std::function<void(const std::string&)>& say);

}  // namespace plot
