#include "plot/plot_options.h"

namespace plot {

FrameBox frame_box(PageSize page, double right, double bottom) {
  constexpr double kLeft = 90.0, kTop = 50.0, kRight = 30.0, kBottom = 70.0;
  return {kLeft, kTop, page.width - kLeft - kRight - right, page.height - kTop - kBottom - bottom};
}

}  // namespace plot
