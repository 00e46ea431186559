/*
 * Builds the SVG as one growing string. diagram_frame first picks a temperature axis from the
 * rows; page_position is then the single mapping from data to page; render_svg appends the title,
 * the tie-lines, the points and finally the axes and frame. The pixels and label helpers format
 * numbers, and xml_text cleans the title so the document stays well-formed. Drawing order sets
 * stacking: later elements paint over earlier ones.
 */
#include "plot/svg_diagram.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <initializer_list>

namespace plot {

namespace {

// Page and frame, in pixels.
constexpr double kPageWidth = 720.0;
// With the frame at 90..690 across and 50..470 down, the page keeps margins for the title above
// and for the tick labels and axis titles left and below.
constexpr double kPageHeight = 540.0;
constexpr double kFrameLeft = 90.0;
constexpr double kFrameTop = 50.0;
constexpr double kFrameWidth = 600.0;
constexpr double kFrameHeight = 420.0;
constexpr double kTickLength = 6.0;
constexpr double kPointRadius = 1.6;

// The temperature axis of a file without rows.
constexpr double kDefaultLowTemperature = 0.0;
constexpr double kDefaultHighTemperature = 1000.0;
constexpr double kMinimumTemperatureSpan = 10.0;  // K
// At most ten steps, so at most eleven temperature ticks and labels.
constexpr double kMostTemperatureSteps = 10.0;
constexpr int kCompositionSteps = 10;

// A page coordinate with two decimals: a hundredth of a pixel is finer than
// any renderer draws.
std::string pixels(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
}

// A tick label: the shortest text that reads back as the value ("1000",
// "0.5", "1e+32").
std::string label(double value) {
  char buffer[64];
  // Without a format, to_chars writes the shortest text that reads back to the same double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0 when
// it is not one (a stray byte, an overlong form, a surrogate, a value beyond
// U+10FFFF, or U+FFFE/U+FFFF, which XML does not allow).
std::size_t utf8_sequence_length(std::string_view text) {
  // Callers pass non-empty text, since byte(0) is read unchecked; continuation checks its own
  // bounds for later bytes.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const auto continuation = [&](std::size_t k, unsigned char low, unsigned char high) {
    return k < text.size() && byte(k) >= low && byte(k) <= high;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are excluded because they could only start overlong two-byte forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After 0xE0, a second byte below 0xA0 would be overlong. After 0xED, a second byte above 0x9F
    // would encode a surrogate.
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    if (!continuation(1, low, high) || !continuation(2, 0x80, 0xBF)) return 0;
    if (lead == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // After 0xF0, a second byte below 0x90 is overlong. After 0xF4, a second byte above 0x8F
    // passes U+10FFFF. Leads 0xF5 and up fall through to 0.
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2, 0x80, 0xBF) && continuation(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// Text as XML character data: markup characters escaped, control characters
// turned into blanks, and bytes that are not UTF-8 (a title typed in another
// encoding) replaced by U+FFFD, so the document stays well-formed.
std::string xml_text(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t length = utf8_sequence_length(text);
    // Only one byte is replaced before trying again, so a single-byte accented letter followed by
    // ASCII becomes one U+FFFD and the ASCII is kept.
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      text.remove_prefix(1);
      continue;
    }
    const char c = text.front();
    if (length > 1) {
      out.append(text.substr(0, length));
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += ' ';
    } else {
      out += c;
    }
    text.remove_prefix(length);
  }
  return out;
}

// css_class is written without escaping, so it must be a fixed name free of quotes.
void add_line(std::string& svg, std::string_view css_class, PagePoint from, PagePoint to) {
  svg += "<line class=\"" + std::string(css_class) + "\" x1=\"" + pixels(from.x) + "\" y1=\"" + pixels(from.y) +
         "\" x2=\"" + pixels(to.x) + "\" y2=\"" + pixels(to.y) + "\"/>\n";
}

void add_axes(std::string& svg, const DiagramFrame& frame) {
  const double bottom = frame.top + frame.height;

  svg += "<g class=\"ticks\" stroke=\"black\" stroke-width=\"1\">\n";
  // Eleven composition ticks, at 0.0, 0.1, and so on up to 1.0; only x of the page position is
  // used.
  for (int k = 0; k <= kCompositionSteps; ++k) {
    const double x = page_position(frame, k / static_cast<double>(kCompositionSteps), frame.t_bottom).x;
    add_line(svg, "tick", {x, bottom}, {x, bottom + kTickLength});
  }
  // t_bottom and t_top are whole multiples of t_step, so the ratio is a whole number up to
  // rounding; lround turns 7.9999999 into 8. For example, 200..1800 K with a 200 K step gives 8
  // steps and 9 ticks.
  const int temperature_steps = static_cast<int>(std::lround((frame.t_top - frame.t_bottom) / frame.t_step));
  for (int k = 0; k <= temperature_steps; ++k) {
    const double y = page_position(frame, 0.0, frame.t_bottom + k * frame.t_step).y;
    add_line(svg, "tick", {frame.left - kTickLength, y}, {frame.left, y});
  }
  svg += "</g>\n";

  svg += "<g class=\"tick-labels\" fill=\"black\">\n";
  for (int k = 0; k <= kCompositionSteps; ++k) {
    const double composition = k / static_cast<double>(kCompositionSteps);
    const double x = page_position(frame, composition, frame.t_bottom).x;
    char text[16];
    // Fixed with one decimal gives "0.0" to "1.0"; 16 bytes is ample for these.
    const auto end = std::to_chars(text, text + sizeof text, composition, std::chars_format::fixed, 1).ptr;
    svg += "<text class=\"tick-x\" x=\"" + pixels(x) + "\" y=\"" + pixels(bottom + kTickLength + 14.0) +
           "\" text-anchor=\"middle\">" + std::string(text, end) + "</text>\n";
  }
  for (int k = 0; k <= temperature_steps; ++k) {
    const double temperature = frame.t_bottom + k * frame.t_step;
    const double y = page_position(frame, 0.0, temperature).y;
    // dy centres the digits on the tick, so y itself is the tick's position.
    svg += "<text class=\"tick-t\" x=\"" + pixels(frame.left - kTickLength - 3.0) + "\" y=\"" + pixels(y) +
           "\" dy=\"0.35em\" text-anchor=\"end\">" + label(temperature) + "</text>\n";
  }
  svg += "</g>\n";

  const double centre_x = frame.left + frame.width / 2.0;
  const double centre_y = frame.top + frame.height / 2.0;
  // The label sits 70 px left of the frame and is rotated by -90° about its own anchor, so it
  // reads bottom to top and centred on the axis.
  const double t_title_x = frame.left - 70.0;
  svg += "<text class=\"axis-title\" x=\"" + pixels(centre_x) + "\" y=\"" + pixels(bottom + 48.0) +
         "\" text-anchor=\"middle\">Mole fraction of B</text>\n";
  svg += "<text class=\"axis-title\" x=\"" + pixels(t_title_x) + "\" y=\"" + pixels(centre_y) +
         "\" text-anchor=\"middle\" transform=\"rotate(-90 " + pixels(t_title_x) + " " + pixels(centre_y) +
         ")\">Temperature (K)</text>\n";
  // The frame is drawn last, so its border lies over points clamped onto the edge.
  svg += "<rect class=\"frame\" x=\"" + pixels(frame.left) + "\" y=\"" + pixels(frame.top) + "\" width=\"" +
         pixels(frame.width) + "\" height=\"" + pixels(frame.height) +
         "\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>\n";
}

}  // namespace

DiagramFrame diagram_frame(const std::vector<results::ResultRow>& rows) {
  double low = kDefaultLowTemperature;
  double high = kDefaultHighTemperature;
  if (!rows.empty()) {
    // Starting from the first row, not the defaults, keeps 0 and 1000 K from widening the range of
    // real data.
    low = high = rows.front().temperature;
    for (const results::ResultRow& row : rows) {
      low = std::min(low, row.temperature);
      high = std::max(high, row.temperature);
    }
  }
  // A single temperature, or a handful, still gets an axis with some room; so
  // does a temperature so large that 10 K is below its rounding.
  const double span = std::max(kMinimumTemperatureSpan, 1e-6 * std::max(std::fabs(low), std::fabs(high)));
  if (high - low < span) {
    // Halving before adding keeps low + high from overflowing near the largest double.
    const double centre = low / 2.0 + high / 2.0;
    low = centre - span / 2.0;
    high = centre + span / 2.0;
  }

  DiagramFrame frame{kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight, 0.0, 0.0, 0.0};
  // Steps are tried as 1, 2, 5, 10, 20, 50 and so on, never below 1 K, and the first one with at
  // most ten steps wins. For rows from 300 to 1750 K, step 100 gives floor 3 and ceil 18 (15
  // steps, too many); step 200 gives 1 and 9, so the axis runs 200..1800 K.
  for (double magnitude = 1.0;; magnitude *= 10.0) {
    for (const double multiple : {1.0, 2.0, 5.0}) {
      const double step = multiple * magnitude;
      const double first = std::floor(low / step);
      const double last = std::ceil(high / step);
      if (last - first <= kMostTemperatureSteps) {
        frame.t_bottom = first * step;
        frame.t_top = last * step;
        frame.t_step = step;
        return frame;
      }
    }
  }
}

PagePoint page_position(const DiagramFrame& frame, double composition, double temperature) {
  // Only composition is clamped; temperatures always lie within the frame's axis anyway.
  const double across = std::clamp(composition, 0.0, 1.0);
  // up runs from 0 at t_bottom to 1 at t_top, and page y is flipped because it grows downwards.
  // With an axis of 200..1800 K, T = 1000 K gives up = 0.5 and y = 50 + 0.5·420 = 260.
  const double up = (temperature - frame.t_bottom) / (frame.t_top - frame.t_bottom);
  return {frame.left + across * frame.width, frame.top + (1.0 - up) * frame.height};
}

std::string render_svg(const std::vector<results::ResultRow>& rows, std::string_view title) {
  const DiagramFrame frame = diagram_frame(rows);
  // label gives "720" and "540", with no decimals.
  const std::string page_width = label(kPageWidth);
  const std::string page_height = label(kPageHeight);

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + page_width + "\" height=\"" +
         page_height + "\" viewBox=\"0 0 " + page_width + " " + page_height +
         "\" font-family=\"sans-serif\" font-size=\"13\">\n";
  // The same cleaned title goes in the document's <title> and in the visible heading.
  svg += "<title>" + xml_text(title) + "</title>\n";
  svg += "<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text class=\"title\" x=\"" + pixels(frame.left + frame.width / 2.0) + "\" y=\"" +
         pixels(frame.top - 20.0) + "\" text-anchor=\"middle\" font-size=\"16\">" + xml_text(title) + "</text>\n";

  // Tie-lines first, so that the points stay visible on top of them.
  svg += "<g class=\"tie-lines\" stroke=\"#8fa8d0\" stroke-width=\"0.8\">\n";
  for (const results::ResultRow& row : rows) {
    // k + 1 < size drops an odd last value from the tie-lines; the point loop below still draws
    // it.
    for (std::size_t k = 0; k + 1 < row.values.size(); k += 2) {
      const double x1 = row.values[k];
      const double x2 = row.values[k + 1];
      // Ends outside 0..1 are still drawn, clamped to the frame's edge; only NaN and infinite ends
      // skip the line.
      if (!std::isfinite(x1) || !std::isfinite(x2)) continue;
      add_line(svg, "tie", page_position(frame, x1, row.temperature), page_position(frame, x2, row.temperature));
    }
  }
  svg += "</g>\n";

  svg += "<g class=\"points\" fill=\"#1d3c78\">\n";
  for (const results::ResultRow& row : rows) {
    for (const double composition : row.values) {
      if (!std::isfinite(composition)) continue;
      const PagePoint at = page_position(frame, composition, row.temperature);
      svg += "<circle class=\"point\" cx=\"" + pixels(at.x) + "\" cy=\"" + pixels(at.y) + "\" r=\"" +
             label(kPointRadius) + "\"/>\n";
    }
  }
  svg += "</g>\n";

  // Axes come after the data, so tick marks and labels sit on top.
  add_axes(svg, frame);
  svg += "</svg>\n";
  return svg;
}

}  // namespace plot
