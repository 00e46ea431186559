// One alloy's way through the diagram, drawn against temperature: the amount
// of each phase along the equilibrium path (a step diagram), and the solid
// fraction of Scheil–Gulliver solidification beside the equilibrium one.
#pragma once

#include <string>

#include "equilibrium/phase_map.h"
#include "plot/picture_file.h"
#include "plot/plot_options.h"

namespace plot {

// x the alloy's mole fraction of B; the map's grid gives the temperatures.
std::string render_fractions(const equilibrium::PhaseMap& map, double x, const PlotOptions& options,
                             PictureFormat format);
std::string render_scheil(const equilibrium::PhaseMap& map, double x, const PlotOptions& options, PictureFormat format);

}  // namespace plot
