// The layout of a drawn phase map judged as a reader of a textbook would: the
// SVG read back as XML, its labels measured in the diagram's font, and the
// map itself telling which field a point of the page lies in. Every fault
// found is returned as one line of text, so a failing test shows them all.
//
// A field here is a connected field of the map: the map's tie-lines (or
// single-phase ranges) of the same phases, in composition order, at
// temperatures at most 1.5 grid steps apart whose compositions overlap (or
// come within 0.01 of each other, narrower than a boundary moves in a step).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "equilibrium/phase_map.h"
#include "plot/text_measure.h"
#include "svg_reading.h"

namespace layout_check {

using svg_reading::Point;

struct Box {
  double left, top, right, bottom;
};

// A piece of a field at one grid temperature.
struct Piece {
  double T;
  int left, right;  // phases at the low and high composition; right 0 for one phase
  double x_from, x_to;
};

inline std::string phase_name(const equilibrium::PhaseMap& map, int phase) {
  if (phase >= 1 && static_cast<std::size_t>(phase) <= map.system.phases.size()) {
    return map.system.phases[static_cast<std::size_t>(phase) - 1].name;
  }
  return "phase " + std::to_string(phase);
}

inline std::string field_name(const equilibrium::PhaseMap& map, const Piece& p) {
  if (p.right == 0) return phase_name(map, p.left);
  if (p.left == p.right) return phase_name(map, p.left) + "\xE2\x82\x81 + " + phase_name(map, p.left) + "\xE2\x82\x82";
  return phase_name(map, std::min(p.left, p.right)) + " + " + phase_name(map, std::max(p.left, p.right));
}

// The map's pieces grouped into connected fields: `field[k]` numbers the
// field of `pieces[k]`.
struct Fields {
  std::vector<Piece> pieces;
  std::vector<std::size_t> field;
  std::size_t count = 0;
};

inline Fields connected_fields(const equilibrium::PhaseMap& map) {
  Fields f;
  for (const auto& t : map.tielines) {
    const bool in_order = t.x_a <= t.x_b;
    f.pieces.push_back({t.T, in_order ? t.phase_a : t.phase_b, in_order ? t.phase_b : t.phase_a, std::min(t.x_a, t.x_b),
                        std::max(t.x_a, t.x_b)});
  }
  for (const auto& s : map.single_phase) f.pieces.push_back({s.T, s.phase, 0, s.x_from, s.x_to});
  std::sort(f.pieces.begin(), f.pieces.end(), [](const Piece& a, const Piece& b) { return a.T < b.T; });
  std::vector<std::size_t> parent(f.pieces.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  const std::function<std::size_t(std::size_t)> root = [&](std::size_t k) {
    return parent[k] == k ? k : parent[k] = root(parent[k]);
  };
  const double reach = 1.5 * std::fabs(map.grid.step);
  for (std::size_t i = 0; i < f.pieces.size(); ++i) {
    for (std::size_t j = i + 1; j < f.pieces.size() && f.pieces[j].T - f.pieces[i].T <= reach; ++j) {
      const Piece& a = f.pieces[i];
      const Piece& b = f.pieces[j];
      if (a.T == b.T || a.left != b.left || a.right != b.right) continue;
      if (std::min(a.x_to, b.x_to) - std::max(a.x_from, b.x_from) >= -0.01) parent[root(j)] = root(i);
    }
  }
  std::map<std::size_t, std::size_t> numbers;
  for (std::size_t k = 0; k < f.pieces.size(); ++k) {
    const auto [at, added] = numbers.emplace(root(k), numbers.size());
    f.field.push_back(at->second);
  }
  f.count = numbers.size();
  return f;
}

// From the page to the map: the axes' tick labels give the shown values, and
// `to_mole_fraction` turns a shown composition into a mole fraction,
// `to_kelvin` a shown temperature into kelvin.
struct PageAxes {
  svg_reading::LabelledAxis across, up;
  std::function<double(double)> to_mole_fraction, to_kelvin;

  double shown(const svg_reading::LabelledAxis& axis, double position) const {
    return axis.first_value + (position - axis.first_position) * (axis.last_value - axis.first_value) /
                                  (axis.last_position - axis.first_position);
  }
  double x(Point p) const { return to_mole_fraction(shown(across, p.x)); }
  double T(Point p) const { return to_kelvin(shown(up, p.y)); }
  // A page distance of `pixels` across, as a mole fraction near p.
  double x_tolerance(Point p, double pixels) const { return std::fabs(x({p.x + pixels, p.y}) - x(p)); }
};

inline Box text_box(const plot::TextMeasure& measure, const xml_check::Element& text) {
  const double size = svg_reading::number(text, "font-size");
  const plot::TextBox box = measure.measure(text.text, size);
  const double x = svg_reading::number(text, "x");
  double baseline = svg_reading::number(text, "y");
  if (text.attributes.contains("dy")) baseline += std::stod(text.attributes.at("dy")) * size;  // "0.35em"
  const std::string anchor = text.attributes.at("text-anchor");
  const double left = anchor == "middle" ? x - box.width / 2 : anchor == "end" ? x - box.width : x;
  return {left, baseline - box.ascent, left + box.width, baseline + box.descent};
}

// Boxes are taken a quarter pixel smaller: the SVG keeps two decimals.
inline bool overlap(const Box& a, const Box& b) {
  constexpr double e = 0.25;
  return a.left + e < b.right - e && b.left + e < a.right - e && a.top + e < b.bottom - e && b.top + e < a.bottom - e;
}

inline bool segment_meets_box(Point a, Point b, const Box& box) {
  constexpr double e = 0.25;
  double enter = 0.0, leave = 1.0;
  const double d[2] = {b.x - a.x, b.y - a.y};
  const double low[2] = {box.left + e, box.top + e}, high[2] = {box.right - e, box.bottom - e};
  const double start[2] = {a.x, a.y};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0.0) {
      if (start[k] <= low[k] || start[k] >= high[k]) return false;
      continue;
    }
    double t0 = (low[k] - start[k]) / d[k], t1 = (high[k] - start[k]) / d[k];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  return enter < leave;
}

inline bool segments_cross(Point a, Point b, Point c, Point d) {
  const auto side = [](Point p, Point q, Point r) {
    const double cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    return (cross > 0.0) - (cross < 0.0);
  };
  return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

using svg_reading::segments;

inline std::string describe(const xml_check::Element& e) { return e.attributes.at("class") + " \"" + e.text + "\""; }

// Every invariant drawn (a line, or a point) is named by one label, beside
// it: the label's box at most three rows of text above or below the line and
// at most its own width beyond the line's ends. A label names an invariant
// by its kind and its temperature in the axis's unit; a label may name
// several ("congruent 452.6 K, eutectic 451.8 K").
inline void invariant_label_faults(const std::vector<xml_check::Element>& svg, const PageAxes& axes,
                                   std::vector<std::string>& found) {
  using svg_reading::with_class;
  const plot::TextMeasure measure;
  struct Drawn {
    double left, right, y;
    int named = 0;
  };
  std::vector<Drawn> drawn;
  for (const auto& line : with_class(svg, "invariant")) {
    const auto [a, b] = segments(line).at(0);
    drawn.push_back({std::min(a.x, b.x), std::max(a.x, b.x), a.y});
  }
  for (const auto& e : svg) {
    const auto role = e.attributes.find("class");
    if (e.name != "circle" || role == e.attributes.end() || !role->second.ends_with("-point")) continue;
    const double x = svg_reading::number(e, "cx");
    drawn.push_back({x, x, svg_reading::number(e, "cy")});
  }
  const auto& up = axes.up;
  const double pixels_per_degree = std::fabs((up.last_position - up.first_position) / (up.last_value - up.first_value));
  for (const auto& label : with_class(svg, "invariant-label")) {
    const Box box = text_box(measure, label);
    const double height = box.bottom - box.top, width = box.right - box.left;
    std::string rest = label.text;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(", ");
      const std::string part = rest.substr(0, comma);
      rest = comma == std::string::npos ? "" : rest.substr(comma + 2);
      const std::size_t unit = part.rfind(' ');
      const std::size_t number = unit == std::string::npos ? unit : part.rfind(' ', unit - 1);
      if (number == std::string::npos) {
        found.push_back("invariant label \"" + label.text + "\" names no temperature in \"" + part + "\"");
        continue;
      }
      const double shown = std::stod(part.substr(number + 1, unit - number - 1));
      const double y = up.first_position + (shown - up.first_value) * (up.last_position - up.first_position) /
                                               (up.last_value - up.first_value);
      // Its line: at the temperature written (to 0.05 of a degree), the
      // nearest of those beside the label not named yet. Two invariants a
      // fraction of a degree apart are drawn at one height: either line is
      // the label's, as long as each is named once.
      Drawn* own = nullptr;
      std::pair<bool, double> nearest{true, INFINITY};
      for (Drawn& d : drawn) {
        if (std::fabs(d.y - y) > 0.05 * pixels_per_degree + 0.02) continue;
        const double across = std::max({0.0, d.left - box.right, box.left - d.right});
        const double upright = std::max({0.0, d.y - box.bottom, box.top - d.y});
        if (across > width + 8.0 || upright > 3.0 * height + 12.0) continue;
        const std::pair<bool, double> distance{d.named > 0, across + upright};
        if (distance < nearest) {
          nearest = distance;
          own = &d;
        }
      }
      if (!own) {
        found.push_back("invariant label \"" + label.text + "\" is not beside the line or point of \"" + part + "\"");
        continue;
      }
      ++own->named;
    }
  }
  for (const Drawn& d : drawn)
    if (d.named != 1)
      found.push_back("the invariant drawn at page height " + std::to_string(d.y) + " is named by " +
                      std::to_string(d.named) + " labels");
}

// Every fault of the layout of `svg`, the picture of `map`.
inline std::vector<std::string> faults(const std::vector<xml_check::Element>& svg, const equilibrium::PhaseMap& map,
                                       const PageAxes& axes) {
  using svg_reading::with_class;
  const plot::TextMeasure measure;
  std::vector<std::string> found;
  const Fields fields = connected_fields(map);
  const double reach = 1.5 * std::fabs(map.grid.step);

  // The field (by number) a point of the page lies in, among those named
  // `name`: of the pieces within a pixel, the one it lies nearest, so that
  // of two fields of one name side by side each counts its own label.
  const auto field_at = [&](Point p, const std::string& name) -> std::optional<std::size_t> {
    const double x = axes.x(p), T = axes.T(p), slack = axes.x_tolerance(p, 1.0);
    std::optional<std::size_t> field;
    std::pair<double, double> nearest{INFINITY, INFINITY};  // across, then up
    for (std::size_t k = 0; k < fields.pieces.size(); ++k) {
      const Piece& piece = fields.pieces[k];
      const double outside = std::max({0.0, piece.x_from - x, x - piece.x_to});
      const std::pair<double, double> distance{outside, std::fabs(piece.T - T)};
      if (distance.second <= reach && outside <= slack && field_name(map, piece) == name && distance < nearest) {
        nearest = distance;
        field = fields.field[k];
      }
    }
    return field;
  };

  // The legend's keys: "3  L + (Pb)".
  std::map<std::string, std::string> legend;
  // The page in the drawing's own coordinates: its viewBox.
  double page_width = 0, page_height = 0;
  std::istringstream(svg.at(0).attributes.at("viewBox")) >> page_width >> page_width >> page_width >> page_height;
  for (const auto& entry : with_class(svg, "legend-entry")) {
    const Box box = text_box(measure, entry);
    if (box.left < 0 || box.top < 0 || box.right > page_width || box.bottom > page_height) {
      found.push_back("legend entry \"" + entry.text + "\" runs off the page");
    }
    const std::size_t gap = entry.text.find("  ");
    if (gap != std::string::npos) legend[entry.text.substr(0, gap)] = entry.text.substr(gap + 2);
  }
  std::map<std::string, int> named;
  for (const auto& entry : with_class(svg, "legend-entry")) {
    const std::size_t gap = entry.text.find("  ");
    if (gap == std::string::npos) {
      found.push_back("legend entry \"" + entry.text + "\" has no key");
    } else if (++named[entry.text.substr(gap + 2)] == 2) {
      // Fields apart of one name share a key; a second entry lengthens the legend for nothing.
      found.push_back("the legend names " + entry.text.substr(gap + 2) + " twice");
    }
  }
  std::map<std::string, bool> keys_shown;
  for (const auto& [key, name] : legend) keys_shown[key] = false;

  std::vector<std::size_t> labels_of(fields.count, 0);
  const auto name_of = [&](const std::string& text) { return legend.contains(text) ? legend.at(text) : text; };
  const auto count = [&](const xml_check::Element& label, Point in_field) {
    if (legend.contains(label.text)) keys_shown[label.text] = true;
    if (const auto field = field_at(in_field, name_of(label.text))) {
      ++labels_of[*field];
    } else {
      found.push_back(describe(label) + " is not in a field of that name");
    }
  };

  // Labels inside their fields: the whole box in a polygon of the field's
  // name, and the middle in the map's field.
  const auto polygons = [&] {
    auto all = with_class(svg, "two-phase-field");
    const auto single = with_class(svg, "single-phase-field");
    all.insert(all.end(), single.begin(), single.end());
    return all;
  }();
  std::vector<xml_check::Element> inside_labels = with_class(svg, "field-label");
  for (const auto& key : with_class(svg, "field-key")) inside_labels.push_back(key);
  for (const auto& label : inside_labels) {
    const Box b = text_box(measure, label);
    const Point corners[] = {{b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.right, b.bottom}};
    const bool enclosed = std::any_of(polygons.begin(), polygons.end(), [&](const xml_check::Element& polygon) {
      if (polygon.attributes.at("data-name") != name_of(label.text)) return false;
      const std::vector<Point> outline = svg_reading::polygon(polygon);
      return std::all_of(std::begin(corners), std::end(corners),
                         [&](Point p) { return svg_reading::inside(outline, p); });
    });
    if (!enclosed) found.push_back(describe(label) + " does not lie whole inside its field");
    count(label, {(b.left + b.right) / 2, (b.top + b.bottom) / 2});
  }

  // Leaders: from a point inside the field to the label beside it.
  const auto leaders = with_class(svg, "leader");
  const auto leader_labels = with_class(svg, "leader-label");
  if (leaders.size() != leader_labels.size()) found.push_back("leaders and leader labels differ in number");
  for (std::size_t k = 0; k < std::min(leaders.size(), leader_labels.size()); ++k) {
    // A name beside its field would read as the name of the field it sits in.
    if (!legend.contains(leader_labels[k].text))
      found.push_back(describe(leader_labels[k]) + " at a leader is no key of the legend");
    count(leader_labels[k], segments(leaders[k]).at(0).first);
  }

  for (std::size_t field = 0; field < fields.count; ++field) {
    if (labels_of[field] == 1) continue;
    const auto first = std::find(fields.field.begin(), fields.field.end(), field) - fields.field.begin();
    const Piece& piece = fields.pieces[static_cast<std::size_t>(first)];
    found.push_back("the field " + field_name(map, piece) + " at " + std::to_string(piece.T) + " K carries " +
                    std::to_string(labels_of[field]) + " labels");
  }
  for (const auto& [key, shown] : keys_shown) {
    if (!shown) found.push_back("legend key " + key + " appears nowhere on the diagram");
  }

  // Nothing overlaps: label against label, label against line, leader
  // against label and leader.
  std::vector<xml_check::Element> labels = inside_labels;
  labels.insert(labels.end(), leader_labels.begin(), leader_labels.end());
  for (const auto& label : with_class(svg, "invariant-label")) labels.push_back(label);
  std::vector<Box> boxes;
  for (const auto& label : labels) boxes.push_back(text_box(measure, label));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      if (overlap(boxes[i], boxes[j])) found.push_back(describe(labels[i]) + " overlaps " + describe(labels[j]));
    }
  }
  std::vector<xml_check::Element> lines = with_class(svg, "boundary");
  for (const auto& line : with_class(svg, "invariant")) lines.push_back(line);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // An invariant's label stays beside its line where boundaries crowd
    // it, over them on its white backdrop, rather than drift off to a
    // clear place where it would read as another line's.
    const bool backed = labels[i].attributes.at("class") == "invariant-label";
    for (const auto& line : lines) {
      if (backed && line.attributes.at("class") == "boundary") continue;
      const auto parts = segments(line);
      if (std::any_of(parts.begin(), parts.end(),
                      [&](const auto& s) { return segment_meets_box(s.first, s.second, boxes[i]); })) {
        found.push_back(describe(labels[i]) + " crosses a line of class " + line.attributes.at("class"));
        break;
      }
    }
  }
  for (std::size_t k = 0; k < leaders.size(); ++k) {
    const auto [from, to] = segments(leaders[k]).at(0);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const bool own = i == inside_labels.size() + k;
      if (!own && segment_meets_box(from, to, boxes[i])) {
        found.push_back("the leader of \"" + leader_labels.at(k).text + "\" crosses " + describe(labels[i]));
      }
    }
    // Out of its field and into the one its key sits in, across no other.
    int crossed = 0;
    for (const auto& line : lines)
      for (const auto& [a, b] : segments(line)) crossed += segments_cross(from, to, a, b) ? 1 : 0;
    if (crossed > 1)
      found.push_back("the leader of \"" + leader_labels.at(k).text + "\" crosses " + std::to_string(crossed) +
                      " lines");
    for (std::size_t j = k + 1; j < leaders.size(); ++j) {
      const auto [other_from, other_to] = segments(leaders[j]).at(0);
      if (segments_cross(from, to, other_from, other_to)) {
        found.push_back("the leaders of \"" + leader_labels.at(k).text + "\" and \"" + leader_labels.at(j).text +
                        "\" cross");
      }
    }
  }
  invariant_label_faults(svg, axes, found);
  return found;
}

}  // namespace layout_check
