// The phase diagram of a results file as a standalone SVG picture: mole
// fraction of B from 0 to 1 across, temperature (K) up, a point for every
// boundary composition and a thin tie-line for every pair of a row's values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "results/results_file.h"

namespace plot {

// Where the plotting frame sits on the page, in pixels with y growing
// downwards, and which temperatures its bottom and top edges stand for. The
// temperature axis has a tick every `t_step` kelvin from `t_bottom` to `t_top`.
struct DiagramFrame {
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;
  double t_bottom = 0.0;  // K
  double t_top = 0.0;     // K, always above t_bottom
  double t_step = 0.0;    // K
};

struct PagePoint {
  double x = 0.0;
  double y = 0.0;
};

// The frame for these rows. The temperature axis runs from a multiple of its
// tick step at or below the lowest temperature to one at or above the
// highest, with at most ten steps of 1, 2 or 5 times a power of ten kelvin and
// a span of at least 10 K; with no rows it runs from 0 to 1000 K.
DiagramFrame diagram_frame(const std::vector<results::ResultRow>& rows);

// The page position of a composition at a temperature. The only mapping from
// data to page: compositions outside 0 to 1 land on the frame's edge.
PagePoint page_position(const DiagramFrame& frame, double composition, double temperature);

// The whole SVG document. Values that are NaN or infinite are not drawn, nor
// is a tie-line with such an end; a row's odd last value is a point alone.
std::string render_svg(const std::vector<results::ResultRow>& rows, std::string_view title);

}  // namespace plot
