// What the user chose for the picture, whatever it draws.
#pragma once

#include <string>

#include "plot/diagram_frame.h"
#include "plot/picture_file.h"

namespace plot {

struct PlotOptions {
  std::string title = "Phase diagram";
  std::string subtitle;  // under the title, smaller; none when empty
  PageSize page;
  AxisOptions axes;
};

// The smallest page that holds the frame with its margins.
inline constexpr double kSmallestPageWidth = 320.0;
inline constexpr double kSmallestPageHeight = 240.0;

// Where the frame sits on a page, leaving room for the tick labels and axis
// titles, and `right` more pixels on the right (a legend) and `bottom` more at
// the bottom (a caption).
FrameBox frame_box(PageSize page, double right = 0.0, double bottom = 0.0);

}  // namespace plot
