#include "plot/map_diagram.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "map_files/row_check.h"
#include "plot/diagram_frame.h"
#include "plot/label_placement.h"
#include "plot/map_fields.h"
#include "plot/picture_file.h"
#include "plot/text_measure.h"

namespace plot {

namespace {

constexpr double kFieldLabelSize = 12.0;
constexpr double kSmallFieldLabelSize = 10.0;
constexpr double kKeySize = 10.0;
constexpr double kSmallKeySize = 8.0;
constexpr double kInvariantLabelSize = 10.0;
constexpr double kLabelMargin = 3.0;
constexpr double kBoundaryWidth = 1.3;
constexpr int kTieLinesPerField = 6;
constexpr double kLegendRowHeight = 18.0;
constexpr double kLegendSwatch = 14.0;
constexpr double kCaptionHeight = 22.0;
constexpr double kSummaryLeft = 20.0;

constexpr Colour kBoundary{0.08, 0.08, 0.08};
constexpr Colour kFieldTieLine{0.55, 0.55, 0.58};
constexpr Colour kStableRow{0.16, 0.24, 0.42};
constexpr Colour kFlaggedRow{0.85, 0.10, 0.10};
// Light colours for the two-phase fields, one for each pair of phases in the
// order the pairs first appear.
constexpr Colour kFieldColours[] = {
    {0.80, 0.89, 0.97}, {0.99, 0.88, 0.75}, {0.84, 0.94, 0.82}, {0.92, 0.86, 0.96},
    {0.98, 0.84, 0.86}, {0.96, 0.94, 0.75}, {0.82, 0.93, 0.93}, {0.93, 0.89, 0.82},
};

struct LegendEntry {
  std::string key;  // the mark placed in the field, or empty
  std::string text;
  Colour colour;
  bool line = false;  // a line sample rather than an area swatch
};

struct PlacedLabel {
  std::string text;
  LabelBox box;
  double size = kFieldLabelSize;
  std::string_view role = "field-label";
};

// A label beside a field too narrow for it, with a thin line from a point
// inside the field to the label.
struct LeaderLabel {
  PlacedLabel label;
  PagePoint inside;  // the line's end in the field
  PagePoint attach;  // the line's end at the label
};

struct Layout {
  DiagramFrame frame;
  std::vector<PlacedLabel> field_labels;
  std::vector<LeaderLabel> leader_labels;
  std::vector<std::optional<LabelBox>> two_phase_label_boxes;  // for the tie-lines to avoid
  std::vector<PlacedLabel> invariant_labels;
  std::vector<LegendEntry> legend;
};

std::string decimal(double value, int decimals) {
  char buffer[64];
  if (std::fabs(value) >= 1e15 || !std::isfinite(value)) {
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
  }
  if (value == 0.0) value = 0.0;
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr);
}

std::vector<PageSlice> slices_of(const DiagramFrame& frame, const Field& field) {
  std::vector<PageSlice> slices;
  for (const FieldRow& row : field.rows) {
    slices.push_back({page_position(frame, row.x_left, row.T).y, page_position(frame, row.x_left, row.T).x,
                      page_position(frame, row.x_right, row.T).x});
  }
  return slices;
}

std::vector<PagePoint> outline(const DiagramFrame& frame, const Field& field) {
  std::vector<PagePoint> corners;
  for (const FieldRow& row : field.rows) corners.push_back(page_position(frame, row.x_left, row.T));
  for (auto row = field.rows.rbegin(); row != field.rows.rend(); ++row) {
    corners.push_back(page_position(frame, row->x_right, row->T));
  }
  return corners;
}

std::vector<PagePoint> edge(const DiagramFrame& frame, const Field& field, bool left) {
  std::vector<PagePoint> points;
  for (const FieldRow& row : field.rows) points.push_back(page_position(frame, left ? row.x_left : row.x_right, row.T));
  return points;
}

// The compositions an invariant spans, lowest and highest.
std::optional<std::pair<double, double>> invariant_extent(const equilibrium::Invariant& invariant) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const double x : invariant.compositions) {
    if (!std::isfinite(x)) continue;
    low = std::min(low, x);
    high = std::max(high, x);
  }
  if (!std::isfinite(invariant.T) || low > high) return std::nullopt;
  return std::make_pair(low, high);
}

// Two phases at one composition, or one phase's critical point: a dot.
bool drawn_as_point(equilibrium::InvariantKind kind) {
  using equilibrium::InvariantKind;
  return kind == InvariantKind::Congruent || kind == InvariantKind::Critical ||
         kind == InvariantKind::CongruentTransformation || kind == InvariantKind::Allotropic;
}

// The words for a kind on the page.
std::string kind_label(equilibrium::InvariantKind kind) {
  if (kind == equilibrium::InvariantKind::CongruentTransformation) return "congruent transformation";
  return std::string(equilibrium::kind_name(kind));
}

// The place for an invariant's label: of the places under and over its line
// (or point), at its middle, along it and beyond its ends, and farther out
// in rows above and below, inside the frame, clear of every line and every
// label already placed, the one nearest the middle of the line. When none is
// clear, the one that crosses the fewest; its white backdrop keeps it
// readable there.
LabelBox invariant_label_box(const DiagramFrame& frame, PagePoint from, PagePoint to, const TextBox& text,
                             const LineIndex& lines, const std::vector<LabelBox>& taken) {
  constexpr double kGap = 3.0;
  const double width = text.width;
  const double height = text.ascent + text.descent;
  const double y = from.y;
  const PagePoint middle{(from.x + to.x) / 2.0, y};
  std::vector<LabelBox> candidates;
  // Across: centred, at its ends, at every tenth of the line, and beyond
  // either end, farther and farther; in the rows next to the line and
  // farther up and down.
  std::vector<double> lefts = {middle.x - width / 2.0, from.x + kGap, to.x - kGap - width};
  for (int k = 1; k < 10; ++k) lefts.push_back(from.x + (to.x - from.x) * k / 10.0 - width / 2.0);
  for (int k = 0; k < 6; ++k) {
    lefts.push_back(to.x + 2 * kGap + k * width / 2.0);
    lefts.push_back(from.x - 2 * kGap - width - k * width / 2.0);
  }
  for (const double left : lefts) {
    candidates.push_back({left, y - height / 2.0, width, height});
    for (int row = 0; row < 5; ++row) {
      candidates.push_back({left, y + kGap + row * (height + 1.0), width, height});
      candidates.push_back({left, y - kGap - height - row * (height + 1.0), width, height});
    }
  }
  const FrameBox& f = frame.box;
  const auto in_frame = [&](const LabelBox& b) {
    return b.left >= f.left + 1.0 && b.left + b.width <= f.left + f.width - 1.0 && b.top >= f.top + 1.0 &&
           b.top + b.height <= f.top + f.height - 1.0;
  };
  std::optional<LabelBox> best;
  std::pair<int, double> best_score{};
  for (const LabelBox& candidate : candidates) {
    if (!in_frame(candidate)) continue;
    int faults = lines.crosses(candidate) ? 1 : 0;
    for (const LabelBox& t : taken) faults += overlap(t, candidate) ? 1 : 0;
    const double dx = candidate.left + width / 2.0 - middle.x;
    const double dy = candidate.top + height / 2.0 - middle.y;
    const std::pair<int, double> score{faults, dx * dx + 4.0 * dy * dy};
    if (!best || score < best_score) {
      best = candidate;
      best_score = score;
    }
  }
  if (best) return *best;
  LabelBox kept = candidates[0];
  kept.left = std::clamp(kept.left, f.left + 2.0, std::max(f.left + 2.0, f.left + f.width - width - 2.0));
  if (kept.top + height > f.top + f.height) kept.top = y - kGap - height;
  return kept;
}

class MapDrawing {
 public:
  MapDrawing(const equilibrium::PhaseMap& map, const std::vector<results::ResultRow>* rows, const PlotOptions& options,
             double below = 0.0)
      : map_(map), rows_(rows), options_(options), below_(below), two_phase_(two_phase_fields(map)),
        single_phase_(single_phase_fields(map)) {
    for (const Field& field : two_phase_) {
      const auto pair = std::make_pair(std::min(field.phase_left, field.phase_right),
                                       std::max(field.phase_left, field.phase_right));
      if (!pair_colours_.contains(pair)) {
        pair_colours_[pair] = kFieldColours[pair_colours_.size() % std::size(kFieldColours)];
      }
    }
    if (rows_) checks_ = equilibrium::check_rows(map_.system, *rows_);
  }

  DiagramFrame draw(Canvas& canvas) {
    // A narrower frame for the legend may leave more fields without room
    // for their names, and so a longer legend: widen until it fits.
    Layout layout = lay_out(0.0);
    double reserve = 0.0;
    for (int pass = 0; pass < 3 && !layout.legend.empty(); ++pass) {
      const double needed = static_cast<double>(legend_columns(layout.legend)) * legend_width(layout.legend) + 16.0;
      if (needed <= reserve) break;
      reserve = needed;
      layout = lay_out(reserve);
    }
    const DiagramFrame& frame = layout.frame;

    for (const Field& field : single_phase_) canvas.fill_polygon("single-phase-field", outline(frame, field), kWhite, field_name(map_, field));
    for (const Field& field : two_phase_) {
      canvas.fill_polygon("two-phase-field", outline(frame, field), colour_of(field), field_name(map_, field));
    }
    for (std::size_t k = 0; k < two_phase_.size(); ++k) draw_tie_lines(canvas, frame, two_phase_[k], layout.two_phase_label_boxes[k]);
    for (const Field& field : two_phase_) {
      canvas.stroke_line("boundary", edge(frame, field, true), kBoundary, kBoundaryWidth);
      canvas.stroke_line("boundary", edge(frame, field, false), kBoundary, kBoundaryWidth);
    }
    if (rows_) draw_rows(canvas, frame);
    draw_invariants(canvas, frame, layout.invariant_labels);
    for (const LeaderLabel& leader : layout.leader_labels) {
      canvas.stroke_line("leader", {leader.inside, leader.attach}, kBoundary, 0.6);
      canvas.dot("leader-end", leader.inside, 1.6, kBoundary);
      layout.field_labels.push_back(leader.label);
    }
    TextStyle label_style;
    label_style.anchor = TextAnchor::Middle;
    for (const PlacedLabel& label : layout.field_labels) {
      label_style.size = label.size;
      const TextBox box = measure_.measure(label.text, label.size);
      const double baseline = label.box.top + (label.box.height + box.ascent - box.descent) / 2.0;
      canvas.text(label.role, {label.box.left + label.box.width / 2.0, baseline}, label.text, label_style);
    }
    draw_axes(canvas, frame, options_.title);
    if (!layout.legend.empty()) draw_legend(canvas, frame, layout.legend);
    if (rows_) draw_summary(canvas, frame);
    return frame;
  }

 private:
  Colour colour_of(const Field& field) const {
    return pair_colours_.at(std::make_pair(std::min(field.phase_left, field.phase_right),
                                           std::max(field.phase_left, field.phase_right)));
  }

  // Room below the frame for the check's summary, and its warning.
  double caption_height() const {
    if (!rows_) return 0.0;
    return rows_beyond_map(map_, *rows_) > 0 ? 2.0 * kCaptionHeight : kCaptionHeight;
  }

  Layout lay_out(double legend_reserve) {
    Layout layout;
    const TemperatureSpan span = map_temperatures(map_, rows_);
    layout.frame = diagram_frame(span.low, span.high,
                                 frame_box(options_.page, legend_reserve, caption_height() + below_), options_.axes,
                                 AxisEnds::AtData);
    const DiagramFrame& frame = layout.frame;
    std::vector<LabelBox> taken;

    // Every line drawn, for the invariants' labels to keep clear of.
    std::vector<std::vector<PagePoint>> lines;
    for (const Field& field : two_phase_) {
      lines.push_back(edge(frame, field, true));
      lines.push_back(edge(frame, field, false));
    }
    for (const equilibrium::Invariant& invariant : map_.invariants) {
      const auto extent = invariant_extent(invariant);
      if (extent && !drawn_as_point(invariant.kind) && invariant.kind != equilibrium::InvariantKind::Melting) {
        lines.push_back({page_position(frame, extent->first, invariant.T), page_position(frame, extent->second, invariant.T)});
      }
    }
    const LineIndex line_index(lines);
    for (const equilibrium::Invariant& invariant : map_.invariants) {
      if (invariant.kind == equilibrium::InvariantKind::Melting) continue;
      const auto extent = invariant_extent(invariant);
      if (!extent) continue;
      const std::string text = invariant_label(invariant, options_.axes);
      const TextBox box = measure_.measure(text, kInvariantLabelSize);
      const LabelBox placed = invariant_label_box(frame, page_position(frame, extent->first, invariant.T),
                                                  page_position(frame, extent->second, invariant.T), box, line_index, taken);
      layout.invariant_labels.push_back({text, placed, kInvariantLabelSize});
      taken.push_back(placed);
    }

    // Each connected field is named once, in whichever of its parts leaves
    // the name the most room: at the full size, else a size smaller.
    layout.two_phase_label_boxes.assign(two_phase_.size(), std::nullopt);
    std::vector<std::vector<const Field*>> unplaced;
    const auto label_groups = [&](const std::vector<Field>& fields, bool two_phase) {
      const std::vector<std::size_t> groups = connected_groups(map_, fields);
      const std::size_t count = groups.empty() ? 0 : *std::max_element(groups.begin(), groups.end()) + 1;
      for (std::size_t group = 0; group < count; ++group) {
        std::vector<std::size_t> members;
        for (std::size_t k = 0; k < fields.size(); ++k) {
          if (groups[k] == group) members.push_back(k);
        }
        const std::string name = field_name(map_, fields[members.front()]);
        bool placed = false;
        for (const double size : {kFieldLabelSize, kSmallFieldLabelSize}) {
          if (const auto at = best_place(frame, fields, members, name, size, kLabelMargin, taken)) {
            layout.field_labels.push_back({name, at->second, size, "field-label"});
            taken.push_back(at->second);
            if (two_phase) layout.two_phase_label_boxes[at->first] = at->second;
            placed = true;
            break;
          }
        }
        if (!placed) {
          std::vector<const Field*> parts;
          for (const std::size_t k : members) parts.push_back(&fields[k]);
          unplaced.push_back(parts);
        }
      }
    };
    label_groups(two_phase_, true);
    label_groups(single_phase_, false);

    // A field too narrow for its name gets a number inside, where that fits,
    // or beside it with a leader line; its name goes in the legend.
    int key_number = 0;
    std::vector<std::pair<PagePoint, PagePoint>> leaders;
    for (const std::vector<const Field*>& parts : unplaced) {
      std::string key = std::to_string(++key_number);
      const std::string name = field_name(map_, *parts.front());
      std::optional<std::pair<std::size_t, LabelBox>> at;
      std::vector<Field> copies;
      for (const Field* part : parts) copies.push_back(*part);
      std::vector<std::size_t> members(copies.size());
      for (std::size_t k = 0; k < members.size(); ++k) members[k] = k;
      for (const double size : {kKeySize, kSmallKeySize}) {
        at = best_place(frame, copies, members, key, size, 1.0, taken);
        if (at) {
          layout.field_labels.push_back({key, at->second, size, "field-key"});
          taken.push_back(at->second);
          break;
        }
      }
      if (!at) {
        if (auto leader = leader_label(frame, parts, key, line_index, taken, leaders)) {
          taken.push_back(leader->label.box);
          leaders.emplace_back(leader->inside, leader->attach);
          layout.leader_labels.push_back(*leader);
        } else {
          key.clear();  // no room anywhere: the legend alone names it
        }
      }
      const Field& first = *parts.front();
      layout.legend.push_back({key, name, first.single_phase() ? kWhite : colour_of(first)});
    }
    if (rows_) {
      layout.legend.push_back({"", "program's tie-line, stable", kStableRow, true});
      layout.legend.push_back({"", "metastable or out of place", kFlaggedRow, true});
    }
    return layout;
  }

  // The best place for `text` at `size` in any of the fields numbered in
  // `members`, with the field's number.
  std::optional<std::pair<std::size_t, LabelBox>> best_place(const DiagramFrame& frame, const std::vector<Field>& fields,
                                                             const std::vector<std::size_t>& members,
                                                             const std::string& text, double size, double margin,
                                                             const std::vector<LabelBox>& taken) const {
    const TextBox box = measure_.measure(text, size);
    std::optional<std::pair<std::size_t, Placement>> best;
    for (const std::size_t k : members) {
      const auto at = place_label(slices_of(frame, fields[k]), box.width, box.ascent + box.descent, margin, taken, frame.box);
      if (at && (!best || at->clearance > best->second.clearance)) best = std::make_pair(k, *at);
    }
    if (!best) return std::nullopt;
    return std::make_pair(best->first, best->second.box);
  }

  // The key beside the field, with a leader from the middle of the field's
  // widest row: of the places around that point, farther and farther out,
  // inside the frame, across no line, over no label, with a leader across no
  // label and no other leader, the one whose leader crosses the fewest
  // lines, then the one outside the shaded fields, then the nearest.
  std::optional<LeaderLabel> leader_label(const DiagramFrame& frame, const std::vector<const Field*>& parts,
                                          const std::string& key, const LineIndex& lines,
                                          const std::vector<LabelBox>& taken,
                                          const std::vector<std::pair<PagePoint, PagePoint>>& leaders) const {
    // The middle of the widest row, and of rows spread over the field's
    // temperatures: a field along the frame's edge may have room beside it
    // only part of the way up.
    std::vector<PagePoint> anchors;
    double widest_span = -1.0;
    std::pair<PagePoint, double> widest;  // the widest row's left end and width
    for (const Field* field : parts) {
      std::vector<const FieldRow*> rows;
      for (const FieldRow& row : field->rows) {
        if (!row.invariant) rows.push_back(&row);
      }
      for (std::size_t k = 0; k < rows.size(); ++k) {
        const PagePoint from = page_position(frame, rows[k]->x_left, rows[k]->T);
        const double span = page_position(frame, rows[k]->x_right, rows[k]->T).x - from.x;
        if (!std::isfinite(span)) continue;
        const PagePoint middle{from.x + span / 2.0, from.y};
        if (span > widest_span) {
          widest_span = span;
          anchors.insert(anchors.begin(), middle);
          widest = {from, span};
        } else if (k % std::max<std::size_t>(1, rows.size() / 8) == 0) {
          anchors.push_back(middle);
        }
      }
    }
    if (anchors.empty()) return std::nullopt;
    // And along the widest row, for a wide sliver crowded in the middle.
    for (int k = 1; k < 8; ++k) anchors.push_back({widest.first.x + widest.second * k / 8.0, widest.first.y});
    const TextBox text = measure_.measure(key, kKeySize);
    const double width = text.width, height = text.ascent + text.descent;
    const FrameBox& f = frame.box;
    // Sixteen directions, beside the point first.
    std::vector<std::pair<double, double>> directions;
    for (const int step : {0, 8, 1, 7, 9, 15, 2, 6, 10, 14, 3, 5, 11, 13, 4, 12}) {
      const double angle = step * std::numbers::pi / 8.0;
      directions.emplace_back(std::cos(angle), std::sin(angle));
    }
    std::vector<std::vector<PageSlice>> shaded_fields;
    for (const Field& field : two_phase_) shaded_fields.push_back(slices_of(frame, field));
    std::optional<LeaderLabel> best;
    std::tuple<int, bool, double> best_score{};
    for (const PagePoint inside : anchors) {
      for (const double distance : {12.0, 18.0, 26.0, 36.0, 50.0, 70.0, 95.0, 130.0}) {
        for (const auto& [across, down] : directions) {
          // The label's near edge `distance` from the point, along the direction.
          const double centre_x = inside.x + across * (distance + width / 2.0);
          const double centre_y = inside.y + down * (distance + height / 2.0);
          const LabelBox box{centre_x - width / 2.0, centre_y - height / 2.0, width, height};
          if (box.left < f.left + 2.0 || box.left + width > f.left + f.width - 2.0 || box.top < f.top + 2.0 ||
              box.top + height > f.top + f.height - 2.0) {
            continue;
          }
          const LabelBox padded{box.left - 2.0, box.top - 2.0, width + 4.0, height + 4.0};
          if (lines.crosses(padded) ||
              std::any_of(taken.begin(), taken.end(), [&](const LabelBox& t) { return overlap(t, padded); })) {
            continue;
          }
          const PagePoint attach{std::clamp(inside.x, box.left, box.left + width), std::clamp(inside.y, box.top, box.top + height)};
          if (std::any_of(taken.begin(), taken.end(), [&](const LabelBox& t) { return crosses({inside, attach}, t); }) ||
              std::any_of(leaders.begin(), leaders.end(), [&](const auto& other) {
                return segments_cross(inside, attach, other.first, other.second) || crosses({other.first, other.second}, box);
              })) {
            continue;
          }
          const int crossings = lines.crossings(inside, attach);
          // Over a shaded field a number reads as that field's key.
          const bool shaded = std::any_of(shaded_fields.begin(), shaded_fields.end(),
                                          [&](const auto& slices) { return covers(slices, padded); });
          const std::tuple<int, bool, double> score{crossings, shaded, distance};
          if (!best || score < best_score) {
            best = LeaderLabel{{key, box, kKeySize, "leader-label"}, inside, attach};
            best_score = score;
          }
        }
      }
    }
    return best;
  }

  double legend_width(const std::vector<LegendEntry>& legend) const {
    double widest = 0.0;
    for (const LegendEntry& entry : legend) {
      widest = std::max(widest, measure_.measure(entry.key + "  " + entry.text, 11.0).width);
    }
    return kLegendSwatch + 10.0 + widest;
  }

  void draw_tie_lines(Canvas& canvas, const DiagramFrame& frame, const Field& field,
                      const std::optional<LabelBox>& label) const {
    std::vector<const FieldRow*> rows;
    for (const FieldRow& row : field.rows) {
      if (!row.invariant) rows.push_back(&row);
    }
    if (rows.size() < 3) return;
    const double low = rows.front()->T;
    const double high = rows.back()->T;
    const FieldRow* previous = nullptr;
    for (int k = 1; k <= kTieLinesPerField; ++k) {
      const double wanted = low + (high - low) * k / (kTieLinesPerField + 1);
      const FieldRow* row = *std::min_element(rows.begin(), rows.end(), [&](const FieldRow* a, const FieldRow* b) {
        return std::fabs(a->T - wanted) < std::fabs(b->T - wanted);
      });
      if (row == previous) continue;
      previous = row;
      const PagePoint from = page_position(frame, row->x_left, row->T);
      const PagePoint to = page_position(frame, row->x_right, row->T);
      if (label && from.y > label->top - 2.0 && from.y < label->top + label->height + 2.0) continue;
      canvas.stroke_line("field-tie", {from, to}, kFieldTieLine, 0.6);
    }
  }

  void draw_invariants(Canvas& canvas, const DiagramFrame& frame, const std::vector<PlacedLabel>& labels) const {
    for (const equilibrium::Invariant& invariant : map_.invariants) {
      if (invariant.kind == equilibrium::InvariantKind::Melting) continue;
      const auto extent = invariant_extent(invariant);
      if (!extent) continue;
      const PagePoint from = page_position(frame, extent->first, invariant.T);
      const PagePoint to = page_position(frame, extent->second, invariant.T);
      if (drawn_as_point(invariant.kind)) {
        canvas.dot(std::string(equilibrium::kind_name(invariant.kind)) + "-point",
                   {(from.x + to.x) / 2.0, from.y}, 3.0, kBoundary);
      } else {
        canvas.stroke_line("invariant", {from, to}, kBoundary, kBoundaryWidth);
      }
    }
    TextStyle style;
    style.size = kInvariantLabelSize;
    for (const PlacedLabel& label : labels) {
      const Colour white = kWhite;
      canvas.rectangle("invariant-backdrop", {label.box.left - 1.0, label.box.top}, label.box.width + 2.0,
                       label.box.height, &white, nullptr);
      const TextBox box = measure_.measure(label.text, label.size);
      canvas.text("invariant-label", {label.box.left, label.box.top + box.ascent}, label.text, style);
    }
  }

  // Every end of the program's tie-lines is a dot, so its boundaries show
  // over the map's; of the stable tie-lines only as many are drawn as stay
  // apart on the page, every flagged one is drawn, in red and on top.
  void draw_rows(Canvas& canvas, const DiagramFrame& frame) const {
    constexpr double kStableSpacing = 6.0;  // pixels between drawn stable tie-lines
    double last_drawn = -std::numeric_limits<double>::infinity();
    std::vector<std::pair<PagePoint, PagePoint>> flagged;
    for (const equilibrium::RowCheck& check : checks_) {
      bool drawn_here = false;
      for (const equilibrium::CheckedTieLine& tie : check.tielines) {
        if (!std::isfinite(tie.x_first) || !std::isfinite(tie.x_second) || !std::isfinite(check.T)) continue;
        const PagePoint from = page_position(frame, tie.x_first, check.T);
        const PagePoint to = page_position(frame, tie.x_second, check.T);
        if (tie.verdict != equilibrium::Verdict::Stable) {
          flagged.emplace_back(from, to);
          continue;
        }
        if (std::fabs(from.y - last_drawn) >= kStableSpacing) {
          canvas.stroke_line("row-tie", {from, to}, kStableRow, 0.8);
          drawn_here = true;
        }
        canvas.dot("row-point", from, 1.1, kStableRow);
        canvas.dot("row-point", to, 1.1, kStableRow);
      }
      if (drawn_here) last_drawn = page_position(frame, 0.0, check.T).y;
    }
    for (const auto& [from, to] : flagged) canvas.stroke_line("row-tie-flagged", {from, to}, kFlaggedRow, 1.6);
  }

  // As many rows as fit between the frame's top and the page's foot, in as
  // many columns as the entries need.
  std::size_t legend_rows() const {
    const double room = options_.page.height - frame_box(options_.page).top - 8.0;
    return std::max<std::size_t>(1, static_cast<std::size_t>(room / kLegendRowHeight));
  }
  std::size_t legend_columns(const std::vector<LegendEntry>& legend) const {
    return (legend.size() + legend_rows() - 1) / legend_rows();
  }

  void draw_legend(Canvas& canvas, const DiagramFrame& frame, const std::vector<LegendEntry>& legend) const {
    const double first_left = frame.box.left + frame.box.width + 16.0;
    const double column_width = legend_width(legend);
    TextStyle style;
    style.size = 11.0;
    style.baseline = TextBaseline::Middle;
    const Colour outline = kBoundary;
    for (std::size_t k = 0; k < legend.size(); ++k) {
      const LegendEntry& entry = legend[k];
      const double left = first_left + static_cast<double>(k / legend_rows()) * column_width;
      const double middle = frame.box.top + 4.0 + static_cast<double>(k % legend_rows()) * kLegendRowHeight + kLegendRowHeight / 2.0;
      if (entry.line) {
        canvas.stroke_line("legend-swatch", {{left, middle}, {left + kLegendSwatch, middle}}, entry.colour, 1.6);
      } else {
        canvas.rectangle("legend-swatch", {left, middle - 5.0}, kLegendSwatch, 10.0, &entry.colour, &outline);
      }
      canvas.text("legend-entry", {left + kLegendSwatch + 6.0, middle},
                  entry.key.empty() ? entry.text : entry.key + "  " + entry.text, style);
    }
  }

  void draw_summary(Canvas& canvas, const DiagramFrame& frame) const {
    std::size_t stable = 0, metastable = 0, out_of_place = 0, missed = 0;
    for (const equilibrium::RowCheck& check : checks_) {
      for (const equilibrium::CheckedTieLine& tie : check.tielines) {
        if (tie.verdict == equilibrium::Verdict::Stable) ++stable;
        if (tie.verdict == equilibrium::Verdict::Metastable) ++metastable;
        if (tie.verdict == equilibrium::Verdict::OutOfPlace) ++out_of_place;
      }
      missed += check.missed.size();
    }
    const std::string text = "Check of " + std::to_string(checks_.size()) + " rows: tie-lines " +
                             std::to_string(stable) + " stable, " + std::to_string(metastable) + " metastable, " +
                             std::to_string(out_of_place) + " out of place; " + std::to_string(missed) +
                             " stable ones missed";
    TextStyle style;
    style.size = 11.0;
    canvas.text("check-summary", {kSummaryLeft, frame.box.top + frame.box.height + 72.0}, text, style);
    if (const std::size_t beyond = rows_beyond_map(map_, *rows_)) {
      style.colour = kFlaggedRow;
      style.bold = true;
      canvas.text("rows-warning", {kSummaryLeft, frame.box.top + frame.box.height + 72.0 + kCaptionHeight}, rows_warning(beyond, rows_->size()),
                  style);
    }
  }

  const equilibrium::PhaseMap& map_;
  const std::vector<results::ResultRow>* rows_;
  const PlotOptions& options_;
  double below_;  // pixels kept free under the diagram for another panel
  std::vector<Field> two_phase_;
  std::vector<Field> single_phase_;
  std::map<std::pair<int, int>, Colour> pair_colours_;
  std::vector<equilibrium::RowCheck> checks_;
  TextMeasure measure_;
};

}  // namespace

std::size_t rows_beyond_map(const equilibrium::PhaseMap& map, const std::vector<results::ResultRow>& rows) {
  const double step = std::isfinite(map.grid.step) ? std::fabs(map.grid.step) : 0.0;
  return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [&](const results::ResultRow& row) {
    const bool in_grid = row.temperature >= map.grid.from - step && row.temperature <= map.grid.to + step;
    return !in_grid || std::any_of(row.values.begin(), row.values.end(), [](double x) { return x < 0.0 || x > 1.0; });
  }));
}

std::string rows_warning(std::size_t beyond, std::size_t rows) {
  return "Warning: " + std::to_string(beyond) + " of " + std::to_string(rows) +
         " rows lie outside this map's temperatures or compositions; they may come from another answer file";
}

std::string invariant_label(const equilibrium::Invariant& invariant, const AxisOptions& axes) {
  return kind_label(invariant.kind) + " " + decimal(shown_temperature(axes, invariant.T), 1) +
         (axes.celsius ? " \xC2\xB0" "C" : " K");
}

TemperatureSpan map_temperatures(const equilibrium::PhaseMap& map, const std::vector<results::ResultRow>* rows) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  const auto cover = [&](double T) {
    if (!std::isfinite(T)) return;
    low = std::min(low, T);
    high = std::max(high, T);
  };
  if (std::isfinite(map.grid.from) && std::isfinite(map.grid.to) && map.grid.from < map.grid.to) {
    cover(map.grid.from);
    cover(map.grid.to);
  }
  for (const auto& t : map.tielines) cover(t.T);
  for (const auto& s : map.single_phase) cover(s.T);
  for (const auto& i : map.invariants) cover(i.T);
  if (rows) {
    for (const auto& row : *rows) cover(row.temperature);
  }
  if (low > high) return {0.0, 1000.0};
  return {low, high};
}

DiagramFrame draw_map(Canvas& canvas, const equilibrium::PhaseMap& map, const PlotOptions& options, double below) {
  MapDrawing drawing(map, nullptr, options, below);
  return drawing.draw(canvas);
}

std::string render_map(const equilibrium::PhaseMap& map, const std::vector<results::ResultRow>* rows,
                       const PlotOptions& options, PictureFormat format) {
  PlotOptions on_page = options;
  on_page.page = drawing_page(options.page);
  MapDrawing drawing(map, rows, on_page);
  return render_picture(format, options.page, options.title, [&](Canvas& canvas) { drawing.draw(canvas); });
}

}  // namespace plot
