// The Gibbs energies of a system's phases at one temperature, against
// composition: every phase's curve, heavy where it is stable and light where
// it is metastable, the common tangents of the stable two-phase fields with
// their touching points and compositions. Energies are shown less the line
// between the stable pure components' energies at T (the "mixing" view), so
// the tangents stand out from the large pure-component terms.
//
// With the diagram (--teach): the labelled map with the isotherm at T above,
// the curves below on the same composition axis, and a line dropped from each
// touching point to the isotherm, where it meets the field's boundary.
#pragma once

#include <string>

#include "equilibrium/phase_map.h"
#include "plot/picture_file.h"
#include "plot/plot_options.h"

namespace plot {

// T in kelvin, within the map's temperatures.
std::string render_gibbs(const equilibrium::PhaseMap& map, double T, const PlotOptions& options, PictureFormat format);
std::string render_teach(const equilibrium::PhaseMap& map, double T, const PlotOptions& options, PictureFormat format);

}  // namespace plot
