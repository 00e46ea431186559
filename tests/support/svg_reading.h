// Reading a drawn diagram back as a person would: its parts by class, polygons
// and their insides, and where the axes' own labels say a value lies.
#pragma once

#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "xml_document.h"

namespace svg_reading {

struct Point {
  double x, y;
};

inline std::vector<xml_check::Element> with_class(const std::vector<xml_check::Element>& elements,
                                                  const std::string& name) {
  std::vector<xml_check::Element> found;
  for (const auto& e : elements) {
    const auto at = e.attributes.find("class");
    if (at != e.attributes.end() && at->second == name) found.push_back(e);
  }
  return found;
}

inline std::vector<std::string> texts(const std::vector<xml_check::Element>& elements) {
  std::vector<std::string> out;
  for (const auto& e : elements) out.push_back(e.text);
  return out;
}

inline double number(const xml_check::Element& e, const std::string& attribute) {
  return std::stod(e.attributes.at(attribute));
}

inline std::vector<Point> polygon(const xml_check::Element& e) {
  std::vector<Point> corners;
  std::istringstream in(e.attributes.at("points"));
  Point p{};
  char comma = 0;
  while (in >> p.x >> comma >> p.y) corners.push_back(p);
  return corners;
}

// The straight pieces of a line, or of a polyline's or polygon's points.
inline std::vector<std::pair<Point, Point>> segments(const xml_check::Element& e) {
  std::vector<std::pair<Point, Point>> out;
  if (e.name == "line") {
    out.push_back({{number(e, "x1"), number(e, "y1")}, {number(e, "x2"), number(e, "y2")}});
    return out;
  }
  const std::vector<Point> points = polygon(e);
  for (std::size_t k = 0; k + 1 < points.size(); ++k) out.push_back({points[k], points[k + 1]});
  return out;
}

// Even-odd rule: a ray to the right crosses the outline an odd number of times.
inline bool inside(const std::vector<Point>& corners, Point p) {
  bool in = false;
  for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const Point& a = corners[i];
    const Point& b = corners[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// The page position of a value as an axis's tick labels state it: linear
// through its first and last label.
struct LabelledAxis {
  double first_value, first_position, last_value, last_position;
  double position(double value) const {
    return first_position + (value - first_value) * (last_position - first_position) / (last_value - first_value);
  }
};

inline LabelledAxis axis_of(const std::vector<xml_check::Element>& svg, const std::string& label_class,
                            const std::string& attribute) {
  const std::vector<xml_check::Element> labels = with_class(svg, label_class);
  if (labels.size() < 2) throw std::runtime_error("fewer than two labels of class " + label_class);
  return {std::stod(labels.front().text), number(labels.front(), attribute), std::stod(labels.back().text),
          number(labels.back(), attribute)};
}

}  // namespace svg_reading
