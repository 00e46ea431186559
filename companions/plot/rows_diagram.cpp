#include "plot/rows_diagram.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace plot {

namespace {

constexpr double kDefaultLowTemperature = 0.0;
constexpr double kDefaultHighTemperature = 1000.0;
constexpr double kPointRadius = 1.6;
constexpr Colour kTieColour{0x8f / 255.0, 0xa8 / 255.0, 0xd0 / 255.0};
constexpr Colour kPointColour{0x1d / 255.0, 0x3c / 255.0, 0x78 / 255.0};

}  // namespace

DiagramFrame rows_frame(const std::vector<results::ResultRow>& rows, FrameBox box, const AxisOptions& axes) {
  double low = kDefaultLowTemperature;
  double high = kDefaultHighTemperature;
  if (!rows.empty()) {
    low = high = rows.front().temperature;
    for (const results::ResultRow& row : rows) {
      low = std::min(low, row.temperature);
      high = std::max(high, row.temperature);
    }
  }
  return diagram_frame(low, high, box, axes);
}

void draw_row_points(Canvas& canvas, const DiagramFrame& frame, const std::vector<results::ResultRow>& rows) {
  // Tie-lines first, so that the points stay visible on top of them.
  for (const results::ResultRow& row : rows) {
    for (std::size_t k = 0; k + 1 < row.values.size(); k += 2) {
      const double x1 = row.values[k];
      const double x2 = row.values[k + 1];
      if (!std::isfinite(x1) || !std::isfinite(x2)) continue;
      canvas.stroke_line("tie", {page_position(frame, x1, row.temperature), page_position(frame, x2, row.temperature)},
                         kTieColour, 0.8);
    }
  }
  for (const results::ResultRow& row : rows) {
    for (const double composition : row.values) {
      if (!std::isfinite(composition) || !shows_composition(frame, composition)) continue;
      canvas.dot("point", page_position(frame, composition, row.temperature), kPointRadius, kPointColour);
    }
  }
}

std::string render_rows(const std::vector<results::ResultRow>& rows, const PlotOptions& options, PictureFormat format) {
  const DiagramFrame frame = rows_frame(rows, frame_box(drawing_page(options.page)), options.axes);
  return render_picture(format, options.page, options.title, [&](Canvas& canvas) {
    draw_row_points(canvas, frame, rows);
    draw_axes(canvas, frame, options.title);
  });
}

}  // namespace plot
