// The program's rows drawn alone: a point for every boundary composition and
// a thin tie-line for every pair of a row's values, over axes that span the
// rows' temperatures.
#pragma once

#include <string>
#include <vector>

#include "plot/canvas.h"
#include "plot/diagram_frame.h"
#include "plot/plot_options.h"
#include "results/results_file.h"

namespace plot {

// The frame for these rows: their lowest to highest temperature, or 0 to
// 1000 K without rows (see diagram_frame).
DiagramFrame rows_frame(const std::vector<results::ResultRow>& rows, FrameBox box, const AxisOptions& axes);

// Values that are NaN or infinite are not drawn, nor is a tie-line with such
// an end; a row's odd last value is a point alone.
void draw_row_points(Canvas& canvas, const DiagramFrame& frame, const std::vector<results::ResultRow>& rows);

// The whole picture of the rows.
std::string render_rows(const std::vector<results::ResultRow>& rows, const PlotOptions& options, PictureFormat format);

}  // namespace plot
