#include "plot/diagram_frame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "plot/text_measure.h"

namespace plot {

namespace {

constexpr double kMinimumTemperatureSpan = 10.0;
constexpr double kMostTemperatureSteps = 10.0;
constexpr double kMostCompositionSteps = 10.0;
// A step's power of ten read through log10, or a window's end divided by a
// step, may land a hair beside the whole number meant (0.6 / 0.05 is
// 11.999999999999998).
constexpr double kWholeSlack = 1e-9;
constexpr double kTickLength = 6.0;
// Text keeps this far from the page's left edge, and ends at most this far
// right of the frame (the frame leaves 30 pixels there).
constexpr double kPageMargin = 4.0;
constexpr double kRightMargin = 26.0;

AxisScale temperature_scale(double low, double high, AxisEnds ends) {
  // A single temperature, or a handful, still gets an axis with some room; so
  // does a temperature so large that 10 K is below its rounding.
  const double span = std::max(kMinimumTemperatureSpan, 1e-6 * std::max(std::fabs(low), std::fabs(high)));
  if (high - low < span) {
    const double centre = low / 2.0 + high / 2.0;
    low = centre - span / 2.0;
    high = centre + span / 2.0;
  }
  for (double magnitude = 1.0;; magnitude *= 10.0) {
    for (const double multiple : {1.0, 2.0, 5.0}) {
      const double step = multiple * magnitude;
      const double first = std::floor(low / step);
      const double last = std::ceil(high / step);
      if (last - first > kMostTemperatureSteps) continue;
      if (ends == AxisEnds::AtTicks) return {first * step, last * step, step, first * step, last * step};
      return {std::ceil(low / step) * step, std::floor(high / step) * step, step, low, high};
    }
  }
}

// A tick label: whole numbers without decimals, a composition step of 0.1
// with one, and the shortest text that reads back otherwise ("1e+32").
std::string tick_label(double value, int decimals) {
  char buffer[64];
  if (std::fabs(value) < 1e15) {
    if (value == 0.0) value = 0.0;  // no "-0"
    return std::string(buffer,
                       std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr);
  }
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Ticks every 1, 2 or 5 times a power of ten, at most kMostCompositionSteps
// between `low` and `high`, the axis ending at `low` and `high` themselves.
AxisScale window_scale(double low, double high) {
  for (double magnitude = std::pow(10.0, std::floor(std::log10(high - low)) - 2);; magnitude *= 10.0) {
    for (const double multiple : {1.0, 2.0, 5.0}) {
      const double step = multiple * magnitude;
      const double first = std::ceil(low / step - kWholeSlack), last = std::floor(high / step + kWholeSlack);
      if (last - first > kMostCompositionSteps) continue;
      return {first * step, last * step, step, low, high};
    }
  }
}

int tick_count(const AxisScale& scale) {
  return static_cast<int>(std::lround((scale.last - scale.first) / scale.step));
}

double fraction_along(const AxisScale& scale, double shown) { return (shown - scale.low) / (scale.high - scale.low); }

}  // namespace

double shown_temperature(const AxisOptions& axes, double kelvin) { return axes.temperature(kelvin); }

AxisScale composition_scale(const AxisOptions& axes) {
  if (axes.window) return window_scale(axes.window->low, axes.window->high);
  return axes.weight_percent ? AxisScale{0.0, 100.0, 10.0, 0.0, 100.0} : AxisScale{0.0, 1.0, 0.1, 0.0, 1.0};
}

int tick_decimals(double step) { return std::max(0, static_cast<int>(-std::floor(std::log10(step) + kWholeSlack))); }

double shown_composition(const AxisOptions& axes, double mole_fraction) {
  if (!axes.weight_percent) return mole_fraction;
  const double b = mole_fraction * axes.mass_B;
  const double a = (1.0 - mole_fraction) * axes.mass_A;
  return a + b > 0.0 ? 100.0 * b / (a + b) : 0.0;
}

DiagramFrame diagram_frame(double low, double high, FrameBox box, const AxisOptions& axes, AxisEnds ends) {
  DiagramFrame frame;
  frame.box = box;
  frame.axes = axes;
  frame.temperature = temperature_scale(shown_temperature(axes, low), shown_temperature(axes, high), ends);
  frame.composition = composition_scale(axes);
  return frame;
}

PagePoint page_position(const DiagramFrame& frame, double composition, double temperature) {
  const double shown = shown_composition(frame.axes, std::clamp(composition, 0.0, 1.0));
  const double across =
      fraction_along(frame.composition, std::clamp(shown, frame.composition.low, frame.composition.high));
  const double up = fraction_along(frame.temperature, shown_temperature(frame.axes, temperature));
  return {frame.box.left + across * frame.box.width, frame.box.top + (1.0 - up) * frame.box.height};
}

void draw_title(Canvas& canvas, const FrameBox& box, std::string_view title) {
  TextStyle heading;
  heading.size = 16.0;
  heading.anchor = TextAnchor::Middle;
  canvas.text("title", {box.left + box.width / 2.0, box.top - 20.0},
              TextMeasure().shortened(title, heading.size, false, box.width + 2.0 * kRightMargin), heading);
}

bool shows_composition(const DiagramFrame& frame, double composition) {
  if (!frame.axes.window) return true;
  const double shown = shown_composition(frame.axes, composition);
  return shown >= frame.composition.low && shown <= frame.composition.high;
}

void draw_axes(Canvas& canvas, const DiagramFrame& frame, std::string_view title, std::string_view subtitle) {
  const FrameBox& box = frame.box;
  const double bottom = box.top + box.height;
  const double right = box.left + box.width;

  TextStyle tick_text;
  tick_text.size = 12.0;
  tick_text.anchor = TextAnchor::Middle;
  const int composition_decimals = tick_decimals(frame.composition.step);
  for (int k = 0; k <= tick_count(frame.composition); ++k) {
    const double shown = frame.composition.first + k * frame.composition.step;
    const double x = box.left + fraction_along(frame.composition, shown) * box.width;
    canvas.stroke_line("tick", {{x, bottom}, {x, bottom + kTickLength}}, kBlack, 1.0);
    canvas.text("tick-x", {x, bottom + kTickLength + 14.0}, tick_label(shown, composition_decimals), tick_text);
  }

  tick_text.anchor = TextAnchor::End;
  tick_text.baseline = TextBaseline::Middle;
  const int temperature_decimals = frame.temperature.step >= 1.0 ? 0 : 1;
  for (int k = 0; k <= tick_count(frame.temperature); ++k) {
    const double shown = frame.temperature.first + k * frame.temperature.step;
    const double y = bottom - fraction_along(frame.temperature, shown) * box.height;
    canvas.stroke_line("tick", {{box.left - kTickLength, y}, {box.left, y}}, kBlack, 1.0);
    canvas.text("tick-t", {box.left - kTickLength - 3.0, y}, tick_label(shown, temperature_decimals), tick_text);
  }

  // Names too long for their room are shortened, never run off the page or
  // into each other: each component's name within 45% of the frame, drawn
  // under its end of the axis or, where it would run past the page's edge,
  // ending at the edge's margin.
  const TextMeasure measure;
  TextStyle component;
  component.bold = true;
  const double name_room = 0.45 * box.width;
  const std::string name_a = measure.shortened(frame.axes.component_a, component.size, true, name_room);
  const std::string name_b = measure.shortened(frame.axes.component_b, component.size, true, name_room);
  const double half_a = measure.measure(name_a, component.size, true).width / 2.0;
  const double half_b = measure.measure(name_b, component.size, true).width / 2.0;
  component.anchor = half_a <= box.left - kPageMargin ? TextAnchor::Middle : TextAnchor::Start;
  canvas.text("component", {half_a <= box.left - kPageMargin ? box.left : kPageMargin, bottom + 38.0}, name_a,
              component);
  component.anchor = half_b <= kRightMargin ? TextAnchor::Middle : TextAnchor::End;
  canvas.text("component", {half_b <= kRightMargin ? right : right + kRightMargin, bottom + 38.0}, name_b, component);

  TextStyle axis_title;
  axis_title.anchor = TextAnchor::Middle;
  const std::string across = frame.axes.weight_percent ? "Weight percent " + frame.axes.component_b
                                                       : "Mole fraction of " + frame.axes.component_b;
  canvas.text("axis-title", {box.left + box.width / 2.0, bottom + 52.0},
              measure.shortened(across, axis_title.size, false, box.width), axis_title);
  axis_title.upright = false;
  canvas.text("axis-title", {box.left - 62.0, box.top + box.height / 2.0},
              frame.axes.celsius ? "Temperature (\xC2\xB0"
                                   "C)"
                                 : "Temperature (K)",
              axis_title);

  const Colour black = kBlack;
  canvas.rectangle("frame", {box.left, box.top}, box.width, box.height, nullptr, &black);

  draw_title(canvas, box, title);
  if (subtitle.empty()) return;
  TextStyle under;
  under.size = 11.0;
  under.anchor = TextAnchor::Middle;
  canvas.text("subtitle", {box.left + box.width / 2.0, box.top - 6.0},
              measure.shortened(std::string(subtitle), under.size, false, box.width + 2.0 * kRightMargin), under);
}

}  // namespace plot
