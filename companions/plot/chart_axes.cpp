#include "plot/chart_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plot {

namespace {

constexpr double kTickLength = 6.0;
// A tick a rounding beyond the axis's end is still its last.
constexpr double kEndSlack = 1e-9;

std::string tick_label(double value, int decimals) {
  if (std::fabs(value) < 1e-9 * std::pow(10.0, -decimals)) value = 0.0;  // no "-0"
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The ticks after the first up to the axis's end, which a window's need not
// reach.
int tick_count(const ChartAxis& axis) {
  int count = int(std::lround((axis.high - axis.first) / axis.step));
  if (axis.first + count * axis.step > axis.high + kEndSlack * axis.step) --count;
  return count;
}

}  // namespace

ChartAxis nice_axis(double low, double high, int steps, std::string title) {
  if (!(high > low)) {
    low -= 0.5;
    high += 0.5;
  }
  for (double magnitude = std::pow(10.0, std::floor(std::log10(high - low)) - 2);; magnitude *= 10.0)
    for (const double multiple : {1.0, 2.0, 5.0}) {
      const double step = multiple * magnitude;
      const double first = std::floor(low / step), last = std::ceil(high / step);
      if (last - first > steps) continue;
      const int decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
      return {first * step, last * step, first * step, step, decimals, std::move(title)};
    }
}

ChartAxis composition_axis(const AxisOptions& axes) {
  const AxisScale scale = composition_scale(axes);
  return {scale.low,
          scale.high,
          scale.first,
          scale.step,
          tick_decimals(scale.step),
          (axes.weight_percent ? "Weight percent " : "Mole fraction of ") + axes.component_b};
}

PagePoint Chart::at(double a, double u) const {
  return {box.left + (a - across.low) / (across.high - across.low) * box.width,
          box.top + (1.0 - (u - up.low) / (up.high - up.low)) * box.height};
}

void draw_chart_axes(Canvas& canvas, const Chart& chart) {
  const FrameBox& box = chart.box;
  const double bottom = box.top + box.height;
  TextStyle tick;
  tick.size = 12.0;
  tick.anchor = TextAnchor::Middle;
  const int across_ticks = tick_count(chart.across);
  for (int k = 0; k <= across_ticks; ++k) {
    const double value = chart.across.first + k * chart.across.step;
    const double x = chart.at(value, chart.up.low).x;
    canvas.stroke_line("tick", {{x, bottom}, {x, bottom + kTickLength}}, kBlack, 1.0);
    canvas.text("tick-x", {x, bottom + kTickLength + 14.0}, tick_label(value, chart.across.decimals), tick);
  }
  tick.anchor = TextAnchor::End;
  tick.baseline = TextBaseline::Middle;
  const int up_ticks = tick_count(chart.up);
  for (int k = 0; k <= up_ticks; ++k) {
    const double value = chart.up.first + k * chart.up.step;
    const double y = chart.at(chart.across.low, value).y;
    canvas.stroke_line("tick", {{box.left - kTickLength, y}, {box.left, y}}, kBlack, 1.0);
    canvas.text("tick-y", {box.left - kTickLength - 3.0, y}, tick_label(value, chart.up.decimals), tick);
  }
  TextStyle title;
  title.anchor = TextAnchor::Middle;
  canvas.text("axis-title", {box.left + box.width / 2.0, bottom + 40.0}, chart.across.title, title);
  title.upright = false;
  canvas.text("axis-title", {box.left - 62.0, box.top + box.height / 2.0}, chart.up.title, title);
  const Colour black = kBlack;
  canvas.rectangle("frame", {box.left, box.top}, box.width, box.height, nullptr, &black);
}

}  // namespace plot
