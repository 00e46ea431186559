// The axes of a diagram: which temperatures and compositions the frame spans,
// in the units the user asked for, where it sits on the page, and the one
// mapping from (composition, temperature) to the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/units.h"
#include "plot/canvas.h"

namespace plot {

// The compositions a picture shows (--xrange), in the shown unit (mole
// fraction, or wt%), `low` below `high`.
struct CompositionWindow {
  double low = 0.0;
  double high = 1.0;
};

// The units of both axes (°C rather than K, wt% of B rather than mole
// fraction), the names at the composition axis's ends, and the window of
// compositions shown, when not the whole axis.
struct AxisOptions : cli::Units {
  std::string component_a = "A";  // the left end, x = 0
  std::string component_b = "B";  // the right end, x = 1
  std::optional<CompositionWindow> window;
};

// The axis runs from `low` to `high` with ticks from `first` to `last` every
// `step`, all in the shown unit.
struct AxisScale {
  double first = 0.0;
  double last = 0.0;
  double step = 0.0;
  double low = 0.0;
  double high = 0.0;
};

// Whether the temperature axis ends at ticks around the temperatures, or at
// the temperatures themselves (a map computed over a range, whose frame would
// otherwise show bands where nothing was computed).
enum class AxisEnds { AtTicks, AtData };

struct FrameBox {
  double left = 0.0;  // pixels, y downwards
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;
};

struct DiagramFrame {
  FrameBox box;
  AxisScale temperature;  // K or °C
  AxisScale composition;  // 0 to 1 (mole fraction) or 0 to 100 (wt%)
  AxisOptions axes;
};

// K, or °C.
double shown_temperature(const AxisOptions& axes, double kelvin);
// The mole fraction of B itself, or wt% of B: 100·x·mB / ((1 − x)·mA + x·mB),
// 0 where the denominator is not above 0. The product x·mB is formed before
// the 100 multiplies it, unlike the map's tables (cli::Units::composition):
// the two may differ in the last bit, and each keeps its own order so that
// neither its pictures nor its tables move.
double shown_composition(const AxisOptions& axes, double mole_fraction);

// The frame for temperatures from `low` to `high` kelvin. The temperature
// axis has ticks every 1, 2 or 5 times a power of ten in the shown unit, at
// most ten steps from a multiple of the step at or below the lowest
// temperature to one at or above the highest, over a span of at least 10 (or
// a millionth of the temperature, when 10 is below its rounding); it ends at
// those outer ticks, or at the temperatures themselves with only the ticks
// between them. The composition axis runs from 0 to 1 by 0.1, or from 0 to
// 100 wt% by 10, or over the axes' window with ticks every 1, 2 or 5 times a
// power of ten between its ends (composition_scale).
DiagramFrame diagram_frame(double low, double high, FrameBox box, const AxisOptions& axes,
                           AxisEnds ends = AxisEnds::AtTicks);

// The composition axis of `axes`, in the shown unit: the whole one, or its
// window's, ending at the window's ends.
AxisScale composition_scale(const AxisOptions& axes);
// The decimals a tick label needs for ticks every `step`: 1 for 0.1, 0 for 10.
int tick_decimals(double step);

// The page position of a composition (mole fraction of B) at a temperature
// (K). Compositions outside 0 to 1, or outside the window, land on the
// frame's edge.
PagePoint page_position(const DiagramFrame& frame, double composition, double temperature);
// Whether the frame shows the composition (mole fraction of B) rather than
// holding it on its edge: always without a window.
bool shows_composition(const DiagramFrame& frame, double composition);

// `title` centred above the frame, shortened with an ellipsis where it is
// wider than the frame and its margins, never cut.
void draw_title(Canvas& canvas, const FrameBox& box, std::string_view title);

// The frame, its ticks and their labels, the component names under both ends
// of the composition axis, the two axis titles, and `title` above.
// A `subtitle` goes under the title, smaller.
void draw_axes(Canvas& canvas, const DiagramFrame& frame, std::string_view title, std::string_view subtitle = {});

}  // namespace plot
