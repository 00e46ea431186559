// A plain chart's two linear axes, for the pictures whose vertical axis is not
// a temperature: energies against composition, amounts against temperature.
#pragma once

#include <string>

#include "plot/canvas.h"
#include "plot/diagram_frame.h"

namespace plot {

// From `low` to `high` in the shown unit, ticks every `step` from `first`.
struct ChartAxis {
  double low = 0.0;
  double high = 1.0;
  double first = 0.0;
  double step = 0.1;
  int decimals = 1;  // of the tick labels
  std::string title;
};

// An axis ending at ticks every 1, 2 or 5 times a power of ten around
// [low, high], with at most `steps` steps.
ChartAxis nice_axis(double low, double high, int steps, std::string title);

// The composition axis as the phase diagram shows it: 0 to 1 by 0.1, or 0 to
// 100 wt% by 10, or the axes' window.
ChartAxis composition_axis(const AxisOptions& axes);

struct Chart {
  FrameBox box;
  ChartAxis across;
  ChartAxis up;
  // The page position of (across, up), both in the shown units.
  PagePoint at(double a, double u) const;
  bool holds(double u) const { return u >= up.low && u <= up.high; }
  bool spans(double a) const { return a >= across.low && a <= across.high; }
};

// The frame, the ticks and labels of both axes ("tick-x", "tick-y") and their
// titles ("axis-title").
void draw_chart_axes(Canvas& canvas, const Chart& chart);

}  // namespace plot
