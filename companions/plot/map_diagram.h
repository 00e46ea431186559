// A phase map drawn as a textbook prints it: every two-phase field shaded in
// its own light colour with a few of its tie-lines, every boundary a
// continuous line, every invariant a horizontal line with its kind and
// temperature, congruent and critical points marked, and every field labelled
// inside itself, or given a key and a line in the legend where its name does
// not fit. Optionally the program's rows over it, each tie-line coloured by
// the row check's verdict, with the check's summary below the frame.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "equilibrium/phase_map.h"
#include "plot/canvas.h"
#include "plot/diagram_frame.h"
#include "plot/plot_options.h"
#include "results/results_file.h"

namespace plot {

// The whole picture of the map, with the rows over it when `rows` is given.
std::string render_map(const equilibrium::PhaseMap& map, const std::vector<results::ResultRow>* rows,
                       const PlotOptions& options, PictureFormat format);

// An isotherm drawn across the map, and its colour.
inline constexpr Colour kIsotherm{0.75, 0.10, 0.10};

// The map alone drawn on `canvas` with `below` pixels of the page kept free
// under it for another panel; returns the frame it was drawn in. With
// `isotherm` (K), a line across the map at that temperature with its caption
// "T = ...", which no label of the map runs into.
DiagramFrame draw_map(Canvas& canvas, const equilibrium::PhaseMap& map, const PlotOptions& options, double below,
                      std::optional<double> isotherm = std::nullopt);

// How many of the rows lie at a temperature outside the map's grid (by more
// than a step) or hold a composition outside 0 to 1: rows that cannot be of
// the map's system. NaN compositions (no value) are not counted.
std::size_t rows_beyond_map(const equilibrium::PhaseMap& map, const std::vector<results::ResultRow>& rows);
// "Warning: 3 of 40 rows lie outside this map's ...", shown under the check's summary.
std::string rows_warning(std::size_t beyond, std::size_t rows);

// The invariant's label: "eutectic 454.3 K", or in °C ("eutectic 181.2 °C").
std::string invariant_label(const equilibrium::Invariant& invariant, const AxisOptions& axes);
// An isotherm's caption: "T = 473.15 K", or "T = 200.00 °C".
std::string isotherm_label(double T, const AxisOptions& axes);

// The lowest and highest temperature the picture spans: the map's grid when
// it is a proper range, and everything else the map or the rows hold.
struct TemperatureSpan {
  double low = 0.0;
  double high = 0.0;
};
TemperatureSpan map_temperatures(const equilibrium::PhaseMap& map, const std::vector<results::ResultRow>* rows);

}  // namespace plot
