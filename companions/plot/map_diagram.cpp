#include "plot/map_diagram.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "map_files/row_check.h"
#include "plot/diagram_frame.h"
#include "plot/label_placement.h"
#include "plot/map_fields.h"
#include "plot/map_labels.h"
#include "plot/picture_file.h"
#include "plot/text_measure.h"

namespace plot {

namespace {

constexpr double kInvariantLabelSize = 10.0;
// Pixels between an invariant's line and its label (invariant_label_rows).
constexpr double kInvariantLabelGap = 3.0;
// Invariants' stretches this many pixels apart or nearer, a label's height
// apart or nearer in temperature, are labelled together.
constexpr double kNearInvariants = 12.0;
constexpr double kBoundaryWidth = 1.3;
constexpr int kTieLinesPerField = 6;
constexpr double kLegendRowHeight = 18.0;
// A long legend closes its rows up to this before it takes a second column,
// which would narrow the frame and leave more fields keyed.
constexpr double kTightLegendRowHeight = 13.5;
constexpr double kLegendSwatch = 14.0;
constexpr double kCaptionHeight = 22.0;
constexpr double kSummaryLeft = 20.0;
constexpr double kIsothermLabelSize = 11.0;
constexpr double kIsothermWidth = 1.4;
// The band about the isotherm that field labels keep out of, pixels each side.
constexpr double kIsothermBand = 1.5;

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

struct Layout {
  DiagramFrame frame;
  std::vector<PlacedLabel> field_labels;
  std::vector<LeaderLabel> leader_labels;
  std::vector<std::optional<LabelBox>> two_phase_label_boxes;  // for the tie-lines to avoid
  std::vector<PlacedLabel> invariant_labels;
  std::vector<LegendEntry> legend;
  std::optional<PlacedLabel> isotherm_label;
};

std::string decimal(double value, int decimals) {
  char buffer[64];
  if (std::fabs(value) >= 1e15 || !std::isfinite(value)) {
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
  }
  if (value == 0.0) value = 0.0;
  return std::string(buffer,
                     std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr);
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

class MapDrawing {
 public:
  MapDrawing(const equilibrium::PhaseMap& map, const std::vector<results::ResultRow>* rows, const PlotOptions& options,
             double below = 0.0, std::optional<double> isotherm = std::nullopt)
      : map_(map),
        rows_(rows),
        options_(options),
        below_(below),
        isotherm_(isotherm),
        two_phase_(two_phase_fields(map)),
        single_phase_(single_phase_fields(map)) {
    for (const Field& field : two_phase_) {
      const auto pair =
          std::make_pair(std::min(field.phase_left, field.phase_right), std::max(field.phase_left, field.phase_right));
      if (!pair_colours_.contains(pair)) {
        pair_colours_[pair] = kFieldColours[pair_colours_.size() % std::size(kFieldColours)];
      }
    }
    if (rows_) checks_ = map_files::check_rows(map_.system, *rows_);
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

    for (const Field& field : single_phase_)
      canvas.fill_polygon("single-phase-field", outline(frame, field), kWhite,
                          field_name(map_, field, options_.axes.labels));
    for (const Field& field : two_phase_) {
      canvas.fill_polygon("two-phase-field", outline(frame, field), colour_of(field),
                          field_name(map_, field, options_.axes.labels));
    }
    for (std::size_t k = 0; k < two_phase_.size(); ++k)
      draw_tie_lines(canvas, frame, two_phase_[k], layout.two_phase_label_boxes[k]);
    for (const Field& field : two_phase_) {
      canvas.stroke_line("boundary", edge(frame, field, true), kBoundary, kBoundaryWidth);
      canvas.stroke_line("boundary", edge(frame, field, false), kBoundary, kBoundaryWidth);
    }
    if (rows_) draw_rows(canvas, frame);
    draw_invariants(canvas, frame, layout.invariant_labels);
    if (isotherm_) draw_isotherm(canvas, frame, *layout.isotherm_label);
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
    draw_axes(canvas, frame, options_.title, options_.subtitle);
    if (!layout.legend.empty()) draw_legend(canvas, frame, layout.legend);
    if (rows_) draw_summary(canvas, frame);
    return frame;
  }

 private:
  Colour colour_of(const Field& field) const {
    return pair_colours_.at(
        std::make_pair(std::min(field.phase_left, field.phase_right), std::max(field.phase_left, field.phase_right)));
  }

  // Room below the frame for the check's summary, and its warning.
  double caption_height() const {
    if (!rows_) return 0.0;
    return rows_beyond_map(map_, *rows_) > 0 ? 2.0 * kCaptionHeight : kCaptionHeight;
  }

  Layout lay_out(double legend_reserve) {
    Layout layout;
    const TemperatureSpan span = map_temperatures(map_, rows_);
    layout.frame =
        diagram_frame(span.low, span.high, frame_box(options_.page, legend_reserve, caption_height() + below_),
                      options_.axes, AxisEnds::AtData);
    const DiagramFrame& frame = layout.frame;
    std::vector<LabelBox> taken;

    // Every line drawn, for the labels to keep clear of; the invariants'
    // lines apart too, which an invariant's label crosses only at last.
    std::vector<std::vector<PagePoint>> lines, invariant_lines;
    for (const Field& field : two_phase_) {
      lines.push_back(edge(frame, field, true));
      lines.push_back(edge(frame, field, false));
    }
    for (const equilibrium::Invariant& invariant : map_.invariants) {
      const auto extent = invariant_extent(invariant);
      if (extent && !drawn_as_point(invariant.kind) && invariant.kind != equilibrium::InvariantKind::Melting) {
        invariant_lines.push_back(
            {page_position(frame, extent->first, invariant.T), page_position(frame, extent->second, invariant.T)});
        lines.push_back(invariant_lines.back());
      }
    }
    const LineIndex invariant_index(invariant_lines);
    // The isotherm is a line the labels keep clear of like the others, and
    // the fields' names keep out of a band around it.
    std::optional<double> isotherm_y;
    if (isotherm_) {
      isotherm_y = page_position(frame, 0.0, *isotherm_).y;
      lines.push_back({{frame.box.left, *isotherm_y}, {frame.box.left + frame.box.width, *isotherm_y}});
    }
    const LineIndex line_index(lines);
    const TextBox line = measure_.measure("0", kInvariantLabelSize);
    const double row_height = line.ascent + line.descent;
    for (const InvariantGroup& group : invariant_groups(frame)) {
      std::vector<InvariantRow> rows;
      for (const InvariantGroup::Row& row : group.rows)
        rows.push_back({row.from, row.to, measure_.measure(row.text, kInvariantLabelSize).width});
      const std::vector<LabelBox> placed =
          invariant_label_rows(frame, group.from, group.to, rows, row_height, line_index, invariant_index, taken);
      for (std::size_t k = 0; k < group.rows.size(); ++k)
        layout.invariant_labels.push_back({group.rows[k].text, placed[k], kInvariantLabelSize});
      taken.insert(taken.end(), placed.begin(), placed.end());
    }

    if (isotherm_y)
      taken.push_back({frame.box.left, *isotherm_y - kIsothermBand, frame.box.width, 2.0 * kIsothermBand});
    FieldLabels fields = place_field_labels(map_, frame, two_phase_, single_phase_, line_index, measure_, taken);
    if (isotherm_y) {
      std::vector<std::pair<PagePoint, PagePoint>> leaders;
      for (const LeaderLabel& leader : fields.leaders) leaders.emplace_back(leader.inside, leader.attach);
      const std::string text = isotherm_label(*isotherm_, options_.axes);
      layout.isotherm_label =
          PlacedLabel{text,
                      isotherm_label_box(frame, *isotherm_y, measure_.measure(text, kIsothermLabelSize), line_index,
                                         taken, leaders),
                      kIsothermLabelSize, "isotherm-label"};
    }
    layout.field_labels = std::move(fields.inside);
    layout.leader_labels = std::move(fields.leaders);
    layout.two_phase_label_boxes = std::move(fields.two_phase_boxes);
    for (const FieldLabels::InLegend& entry : fields.in_legend)
      layout.legend.push_back({entry.key, entry.name, entry.first->single_phase() ? kWhite : colour_of(*entry.first)});
    if (rows_) {
      layout.legend.push_back({"", "program's tie-line, stable", kStableRow, true});
      layout.legend.push_back({"", "metastable or out of place", kFlaggedRow, true});
    }
    return layout;
  }

  // Invariants drawn close enough that their labels, each beside its own
  // line, would crowd each other share one label: a row for each, from the
  // highest down, beside the stretch their lines span together.
  struct InvariantGroup {
    struct Row {
      std::string text;
      PagePoint from, to;
    };
    std::vector<Row> rows;
    PagePoint from, to;
  };
  std::vector<InvariantGroup> invariant_groups(const DiagramFrame& frame) const {
    struct Mark {
      double T;
      InvariantGroup::Row row;
    };
    std::vector<Mark> marks;
    for (const equilibrium::Invariant& invariant : map_.invariants) {
      if (invariant.kind == equilibrium::InvariantKind::Melting) continue;
      const auto extent = invariant_extent(invariant);
      if (!extent) continue;
      marks.push_back({invariant.T,
                       {invariant_label(invariant, options_.axes), page_position(frame, extent->first, invariant.T),
                        page_position(frame, extent->second, invariant.T)}});
    }
    std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.T > b.T; });
    const TextBox line = measure_.measure("0", kInvariantLabelSize);
    const double crowded = line.ascent + line.descent + kInvariantLabelGap;
    std::vector<InvariantGroup> groups;
    std::vector<double> top, reach_left, reach_right;  // of each group, on the page
    for (const Mark& mark : marks) {
      const PagePoint from = mark.row.from, to = mark.row.to;
      std::size_t g = 0;
      // Lines a label's height below the group's first whose stretches meet
      // or nearly so: labels beside each would stand over each other.
      while (g < groups.size() && (from.y - top[g] >= crowded || to.x < reach_left[g] - kNearInvariants ||
                                   from.x > reach_right[g] + kNearInvariants))
        ++g;
      if (g == groups.size()) {
        groups.push_back({{mark.row}, from, to});
        top.push_back(from.y);
        reach_left.push_back(from.x);
        reach_right.push_back(to.x);
        continue;
      }
      InvariantGroup& group = groups[g];
      group.rows.push_back(mark.row);
      reach_left[g] = std::min(reach_left[g], from.x);
      reach_right[g] = std::max(reach_right[g], to.x);
      const double middle = (top[g] + from.y) / 2.0;
      group.from = {reach_left[g], middle};
      group.to = {reach_right[g], middle};
    }
    return groups;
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
        canvas.dot(std::string(equilibrium::kind_name(invariant.kind)) + "-point", {(from.x + to.x) / 2.0, from.y}, 3.0,
                   kBoundary);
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

  void draw_isotherm(Canvas& canvas, const DiagramFrame& frame, const PlacedLabel& label) const {
    const double y = page_position(frame, 0.0, *isotherm_).y;
    canvas.stroke_line("isotherm", {{frame.box.left, y}, {frame.box.left + frame.box.width, y}}, kIsotherm,
                       kIsothermWidth);
    // Where no place is clear the backdrop keeps the caption readable.
    const Colour white = kWhite;
    canvas.rectangle("isotherm-backdrop", {label.box.left - 1.0, label.box.top}, label.box.width + 2.0,
                     label.box.height, &white, nullptr);
    TextStyle style;
    style.size = label.size;
    style.colour = kIsotherm;
    canvas.text(label.role, {label.box.left, label.box.top + measure_.measure(label.text, label.size).ascent},
                label.text, style);
  }

  // Every end of the program's tie-lines is a dot, so its boundaries show
  // over the map's; of the stable tie-lines only as many are drawn as stay
  // apart on the page, every flagged one is drawn, in red and on top.
  void draw_rows(Canvas& canvas, const DiagramFrame& frame) const {
    constexpr double kStableSpacing = 6.0;  // pixels between drawn stable tie-lines
    double last_drawn = -std::numeric_limits<double>::infinity();
    std::vector<std::pair<PagePoint, PagePoint>> flagged;
    for (const map_files::RowCheck& check : checks_) {
      bool drawn_here = false;
      for (const map_files::CheckedTieLine& tie : check.tielines) {
        if (!std::isfinite(tie.x_first) || !std::isfinite(tie.x_second) || !std::isfinite(check.T)) continue;
        const PagePoint from = page_position(frame, tie.x_first, check.T);
        const PagePoint to = page_position(frame, tie.x_second, check.T);
        if (tie.verdict != map_files::Verdict::Stable) {
          flagged.emplace_back(from, to);
          continue;
        }
        if (std::fabs(from.y - last_drawn) >= kStableSpacing) {
          canvas.stroke_line("row-tie", {from, to}, kStableRow, 0.8);
          drawn_here = true;
        }
        if (shows_composition(frame, tie.x_first)) canvas.dot("row-point", from, 1.1, kStableRow);
        if (shows_composition(frame, tie.x_second)) canvas.dot("row-point", to, 1.1, kStableRow);
      }
      if (drawn_here) last_drawn = page_position(frame, 0.0, check.T).y;
    }
    for (const auto& [from, to] : flagged) canvas.stroke_line("row-tie-flagged", {from, to}, kFlaggedRow, 1.6);
  }

  // As many rows as the entries need, closer together the more there are,
  // between the frame's top and the page's foot, in as many columns as the
  // entries need.
  double legend_room() const { return options_.page.height - frame_box(options_.page).top - 8.0; }
  std::size_t legend_rows(std::size_t entries) const {
    const auto fit = [&](double height) { return static_cast<std::size_t>(legend_room() / height); };
    return std::max<std::size_t>(1, std::clamp(entries, fit(kLegendRowHeight), fit(kTightLegendRowHeight)));
  }
  double legend_row_height(std::size_t entries) const {
    return std::min(kLegendRowHeight, legend_room() / static_cast<double>(legend_rows(entries)));
  }
  std::size_t legend_columns(const std::vector<LegendEntry>& legend) const {
    return (legend.size() + legend_rows(legend.size()) - 1) / legend_rows(legend.size());
  }

  void draw_legend(Canvas& canvas, const DiagramFrame& frame, const std::vector<LegendEntry>& legend) const {
    const double first_left = frame.box.left + frame.box.width + 16.0;
    const double column_width = legend_width(legend);
    const std::size_t rows = legend_rows(legend.size());
    const double row_height = legend_row_height(legend.size());
    TextStyle style;
    style.size = 11.0;
    style.baseline = TextBaseline::Middle;
    const Colour outline = kBoundary;
    for (std::size_t k = 0; k < legend.size(); ++k) {
      const LegendEntry& entry = legend[k];
      const double left = first_left + static_cast<double>(k / rows) * column_width;
      const double middle = frame.box.top + 4.0 + static_cast<double>(k % rows) * row_height + row_height / 2.0;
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
    for (const map_files::RowCheck& check : checks_) {
      for (const map_files::CheckedTieLine& tie : check.tielines) {
        if (tie.verdict == map_files::Verdict::Stable) ++stable;
        if (tie.verdict == map_files::Verdict::Metastable) ++metastable;
        if (tie.verdict == map_files::Verdict::OutOfPlace) ++out_of_place;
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
      canvas.text("rows-warning", {kSummaryLeft, frame.box.top + frame.box.height + 72.0 + kCaptionHeight},
                  rows_warning(beyond, rows_->size()), style);
    }
  }

  const equilibrium::PhaseMap& map_;
  const std::vector<results::ResultRow>* rows_;
  const PlotOptions& options_;
  double below_;                    // pixels kept free under the diagram for another panel
  std::optional<double> isotherm_;  // K
  std::vector<Field> two_phase_;
  std::vector<Field> single_phase_;
  std::map<std::pair<int, int>, Colour> pair_colours_;
  std::vector<map_files::RowCheck> checks_;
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

std::string isotherm_label(double T, const AxisOptions& axes) {
  return "T = " + decimal(shown_temperature(axes, T), 2) +
         (axes.celsius ? " \xC2\xB0"
                         "C"
                       : " K");
}

std::string invariant_label(const equilibrium::Invariant& invariant, const AxisOptions& axes) {
  return kind_label(invariant.kind) + " " + decimal(shown_temperature(axes, invariant.T), 1) +
         (axes.celsius ? " \xC2\xB0"
                         "C"
                       : " K");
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

DiagramFrame draw_map(Canvas& canvas, const equilibrium::PhaseMap& map, const PlotOptions& options, double below,
                      std::optional<double> isotherm) {
  MapDrawing drawing(map, nullptr, options, below, isotherm);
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
