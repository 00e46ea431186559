#include "plot/svg_canvas.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "plot/text_cleaning.h"

namespace plot {

namespace {

// A page coordinate with two decimals: a hundredth of a pixel is finer than
// any renderer draws.
std::string pixels(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
}

std::string hex(Colour colour) {
  const auto channel = [](double value) {
    return static_cast<unsigned>(std::lround(std::fmin(std::fmax(value, 0.0), 1.0) * 255.0));
  };
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", channel(colour.red), channel(colour.green),
                channel(colour.blue));
  return buffer;
}

std::string point_list(const std::vector<PagePoint>& points) {
  std::string out;
  for (const PagePoint& p : points) {
    if (!out.empty()) out += ' ';
    out += pixels(p.x) + "," + pixels(p.y);
  }
  return out;
}

std::string opening(std::string_view element, std::string_view role) {
  return "<" + std::string(element) + " class=\"" + xml_text(role) + "\"";
}

}  // namespace

std::string xml_text(std::string_view text) {
  std::string out;
  for (const char c : clean_text(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

SvgCanvas::SvgCanvas(PageSize size, PageSize drawn, std::string_view title) {
  document_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  document_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + pixels(size.width) +
               "\" height=\"" + pixels(size.height) + "\" viewBox=\"0 0 " + pixels(drawn.width) + " " +
               pixels(drawn.height) + "\" font-family=\"" + kFontFamily + ", sans-serif\">\n";
  document_ += "<title>" + xml_text(title) + "</title>\n";
}

void SvgCanvas::fill_polygon(std::string_view role, const std::vector<PagePoint>& corners, Colour fill,
                             std::string_view name) {
  if (corners.size() < 3) return;
  document_ += opening("polygon", role);
  if (!name.empty()) document_ += " data-name=\"" + xml_text(name) + "\"";
  document_ += " points=\"" + point_list(corners) + "\" fill=\"" + hex(fill) + "\"/>\n";
}

void SvgCanvas::rectangle(std::string_view role, PagePoint corner, double width, double height, const Colour* fill,
                          const Colour* outline) {
  document_ += opening("rect", role) + " x=\"" + pixels(corner.x) + "\" y=\"" + pixels(corner.y) + "\" width=\"" +
               pixels(width) + "\" height=\"" + pixels(height) + "\" fill=\"" + (fill ? hex(*fill) : "none") + "\"";
  if (outline) document_ += " stroke=\"" + hex(*outline) + "\" stroke-width=\"1\"";
  document_ += "/>\n";
}

void SvgCanvas::stroke_line(std::string_view role, const std::vector<PagePoint>& points, Colour colour, double width) {
  if (points.size() < 2) return;
  const std::string stroke = " fill=\"none\" stroke=\"" + hex(colour) + "\" stroke-width=\"" + pixels(width) +
                             "\" stroke-linejoin=\"round\"/>\n";
  if (points.size() == 2) {
    document_ += opening("line", role) + " x1=\"" + pixels(points[0].x) + "\" y1=\"" + pixels(points[0].y) +
                 "\" x2=\"" + pixels(points[1].x) + "\" y2=\"" + pixels(points[1].y) + "\"" + stroke;
  } else {
    document_ += opening("polyline", role) + " points=\"" + point_list(points) + "\"" + stroke;
  }
}

void SvgCanvas::dot(std::string_view role, PagePoint centre, double radius, Colour colour) {
  document_ += opening("circle", role) + " cx=\"" + pixels(centre.x) + "\" cy=\"" + pixels(centre.y) + "\" r=\"" +
               pixels(radius) + "\" fill=\"" + hex(colour) + "\"/>\n";
}

void SvgCanvas::text(std::string_view role, PagePoint anchor, std::string_view text, const TextStyle& style) {
  static constexpr std::string_view anchors[] = {"start", "middle", "end"};
  document_ += opening("text", role) + " x=\"" + pixels(anchor.x) + "\" y=\"" + pixels(anchor.y) + "\"";
  if (style.baseline == TextBaseline::Middle) document_ += " dy=\"" + pixels(kMiddleRaise) + "em\"";
  document_ += " text-anchor=\"" + std::string(anchors[static_cast<int>(style.anchor)]) + "\" font-size=\"" +
               pixels(style.size) + "\"";
  if (style.bold) document_ += " font-weight=\"bold\"";
  if (style.colour.red != 0.0 || style.colour.green != 0.0 || style.colour.blue != 0.0) {
    document_ += " fill=\"" + hex(style.colour) + "\"";
  }
  if (!style.upright) {
    document_ += " transform=\"rotate(-90 " + pixels(anchor.x) + " " + pixels(anchor.y) + ")\"";
  }
  document_ += ">" + xml_text(text) + "</text>\n";
}

std::string SvgCanvas::finish() {
  document_ += "</svg>\n";
  return std::move(document_);
}

}  // namespace plot
