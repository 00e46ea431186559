#include "plot/map_labels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <tuple>
#include <utility>

namespace plot {

namespace {

constexpr double kSmallFieldLabelSize = 10.0;
constexpr double kKeySize = 10.0;
constexpr double kSmallKeySize = 8.0;
constexpr double kLabelMargin = 3.0;
constexpr double kNearLeader = 50.0;  // pixels

std::vector<PageSlice> slices_of(const DiagramFrame& frame, const Field& field) {
  std::vector<PageSlice> slices;
  for (const FieldRow& row : field.rows) {
    slices.push_back({page_position(frame, row.x_left, row.T).y, page_position(frame, row.x_left, row.T).x,
                      page_position(frame, row.x_right, row.T).x});
  }
  return slices;
}

// The best place for `text` at `size` in any of the fields numbered in
// `members`, with the field's number.
std::optional<std::pair<std::size_t, LabelBox>> best_place(const TextMeasure& measure, const DiagramFrame& frame,
                                                           const std::vector<Field>& fields,
                                                           const std::vector<std::size_t>& members,
                                                           const std::string& text, double size, double margin,
                                                           const std::vector<LabelBox>& taken) {
  const TextBox box = measure.measure(text, size);
  std::optional<std::pair<std::size_t, Placement>> best;
  for (const std::size_t k : members) {
    const auto at =
        place_label(slices_of(frame, fields[k]), box.width, box.ascent + box.descent, margin, taken, frame.box);
    if (at && (!best || at->clearance > best->second.clearance)) best = std::make_pair(k, *at);
  }
  if (!best) return std::nullopt;
  return std::make_pair(best->first, best->second.box);
}

// The key of `size` beside the field, with a leader from the middle of the
// field's widest row: of the places around that point, farther and farther
// out, inside the frame, across no line, over no label, with a leader
// across no label and no other leader (unless `anywhere`, which takes the
// place with the fewest such faults) and across at most one line into the
// field the key sits in (unless `across_fields`), the one whose
// leader crosses the fewest lines, then the one outside the shaded fields,
// then the nearest; a leader longer than kNearLeader runs far over a field
// and is taken only where no shorter one crosses as few lines.
std::optional<LeaderLabel> leader_label(const TextMeasure& measure, const DiagramFrame& frame,
                                        const std::vector<Field>& two_phase, const std::vector<const Field*>& parts,
                                        const std::string& key, double size, bool across_fields, bool anywhere,
                                        const LineIndex& lines, const std::vector<LabelBox>& taken,
                                        const std::vector<std::pair<PagePoint, PagePoint>>& leaders) {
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
  const TextBox text = measure.measure(key, size);
  const double width = text.width, height = text.ascent + text.descent;
  const FrameBox& f = frame.box;
  // Sixteen directions, beside the point first.
  std::vector<std::pair<double, double>> directions;
  for (const int step : {0, 8, 1, 7, 9, 15, 2, 6, 10, 14, 3, 5, 11, 13, 4, 12}) {
    const double angle = step * std::numbers::pi / 8.0;
    directions.emplace_back(std::cos(angle), std::sin(angle));
  }
  std::vector<std::vector<PageSlice>> shaded_fields;
  for (const Field& field : two_phase) shaded_fields.push_back(ordered_slices(slices_of(frame, field)));
  std::optional<LeaderLabel> best;
  std::tuple<int, int, bool, bool, double> best_score{};
  for (const PagePoint inside : anchors) {
    for (const double distance : {12.0, 18.0, 26.0, 36.0, 50.0, 70.0, 95.0, 130.0, 170.0, 220.0}) {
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
        const PagePoint attach{std::clamp(inside.x, box.left, box.left + width),
                               std::clamp(inside.y, box.top, box.top + height)};
        // Over a line or a label, or a leader across a label or another
        // leader: taken only at last, as few as can be, a key that hides
        // what it covers last of all.
        constexpr int kHides = 4;
        int faults = lines.crosses(padded) ? kHides : 0;
        for (const LabelBox& t : taken)
          faults += (overlap(t, padded) ? kHides : 0) + (crosses({inside, attach}, t) ? 1 : 0);
        for (const auto& other : leaders)
          faults +=
              segments_cross(inside, attach, other.first, other.second) || crosses({other.first, other.second}, box)
                  ? 1
                  : 0;
        // A leader leaves its field into the one its key sits in, across
        // one line; across more it runs through another field.
        const int crossings = lines.crossings(inside, attach);
        if (crossings > 1 && !across_fields) continue;
        if (faults > 0 && !anywhere) continue;
        // Over a shaded field a number reads as that field's key.
        const bool shaded = std::any_of(shaded_fields.begin(), shaded_fields.end(),
                                        [&](const auto& slices) { return covers(slices, padded); });
        const std::tuple<int, int, bool, bool, double> score{faults, crossings, distance > kNearLeader, shaded,
                                                             distance};
        if (!best || score < best_score) {
          best = LeaderLabel{{key, box, size, "leader-label"}, inside, attach};
          best_score = score;
        }
      }
    }
  }
  return best;
}

}  // namespace

LabelBox invariant_label_box(const DiagramFrame& frame, PagePoint from, PagePoint to, const TextBox& text,
                             const LineIndex& lines, const LineIndex& invariant_lines,
                             const std::vector<LabelBox>& taken) {
  // Over a boundary its backdrop keeps it readable, over an invariant's
  // line it hides where the line runs, and over a label it hides the label.
  constexpr int kOverLine = 1, kOverInvariant = 2, kOverLabel = 4;
  constexpr double kGap = 3.0;
  constexpr int kBeyondEnds = 3;  // places beyond each end, half a label apart
  constexpr int kRows = 3;        // rows above the line, and below
  const double width = text.width;
  const double height = text.ascent + text.descent;
  const double y = from.y;
  const PagePoint middle{(from.x + to.x) / 2.0, y};
  std::vector<LabelBox> candidates;
  // Across: centred, at its ends, at every tenth of the line, and just
  // beyond either end; on the line, in the rows next to it, and two rows
  // farther. A label farther out would read as another line's.
  std::vector<double> lefts = {middle.x - width / 2.0, from.x + kGap, to.x - kGap - width};
  for (int k = 1; k < 10; ++k) lefts.push_back(from.x + (to.x - from.x) * k / 10.0 - width / 2.0);
  for (int k = 0; k < kBeyondEnds; ++k) {
    lefts.push_back(to.x + 2 * kGap + k * width / 2.0);
    lefts.push_back(from.x - 2 * kGap - width - k * width / 2.0);
  }
  for (const double left : lefts) {
    candidates.push_back({left, y - height / 2.0, width, height});
    for (int row = 0; row < kRows; ++row) {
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
    int faults = (lines.crosses(candidate) ? kOverLine : 0) + (invariant_lines.crosses(candidate) ? kOverInvariant : 0);
    for (const LabelBox& t : taken) faults += overlap(t, candidate) ? kOverLabel : 0;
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

LabelBox isotherm_label_box(const DiagramFrame& frame, double y, const TextBox& text, const LineIndex& lines,
                            const std::vector<LabelBox>& taken,
                            const std::vector<std::pair<PagePoint, PagePoint>>& leaders) {
  constexpr double kGap = 3.0;  // between the line and the caption
  constexpr int kAcross = 12;   // places along the line
  const double width = text.width, height = text.ascent + text.descent;
  const FrameBox& f = frame.box;
  const double first_left = f.left + 4.0, last_left = f.left + f.width - 4.0 - width;
  std::optional<LabelBox> best;
  std::pair<int, double> best_score{};
  for (int row = 0; row < 2; ++row) {
    for (const double top : {y - kGap - height - row * (height + kGap), y + kGap + row * (height + kGap)}) {
      for (int k = 0; k <= kAcross; ++k) {
        const LabelBox box{first_left + (last_left - first_left) * k / kAcross, top, width, height};
        if (box.top < f.top + 1.0 || box.top + height > f.top + f.height - 1.0 || box.left < f.left) continue;
        int faults = lines.crosses(box) ? 1 : 0;
        for (const LabelBox& t : taken) faults += overlap(t, box) ? 1 : 0;
        for (const auto& [from, to] : leaders) faults += crosses({from, to}, box) ? 1 : 0;
        // Above the line before below it, and the left end first.
        const double distance = box.left - first_left + (top > y ? 0.5 * width : 0.0) + row * f.width;
        const std::pair<int, double> score{faults, distance};
        if (!best || score < best_score) {
          best = box;
          best_score = score;
        }
      }
    }
  }
  if (best) return *best;
  return {first_left, std::max(f.top, y - kGap - height), width, height};
}

FieldLabels place_field_labels(const equilibrium::PhaseMap& map, const DiagramFrame& frame,
                               const std::vector<Field>& two_phase, const std::vector<Field>& single_phase,
                               const LineIndex& lines, const TextMeasure& measure, std::vector<LabelBox>& taken) {
  FieldLabels labels;
  // Each connected field is named once, in whichever of its parts leaves
  // the name the most room: at the full size, else a size smaller.
  labels.two_phase_boxes.assign(two_phase.size(), std::nullopt);
  std::vector<std::vector<const Field*>> unplaced;
  const auto label_groups = [&](const std::vector<Field>& fields, bool shaded) {
    const std::vector<std::size_t> groups = connected_groups(map, fields);
    const std::size_t count = groups.empty() ? 0 : *std::max_element(groups.begin(), groups.end()) + 1;
    for (std::size_t group = 0; group < count; ++group) {
      std::vector<std::size_t> members;
      for (std::size_t k = 0; k < fields.size(); ++k) {
        if (groups[k] == group) members.push_back(k);
      }
      const std::string name = field_name(map, fields[members.front()], frame.axes.labels);
      bool placed = false;
      for (const double size : {kFieldLabelSize, kSmallFieldLabelSize}) {
        if (const auto at = best_place(measure, frame, fields, members, name, size, kLabelMargin, taken)) {
          labels.inside.push_back({name, at->second, size, "field-label"});
          taken.push_back(at->second);
          if (shaded) labels.two_phase_boxes[at->first] = at->second;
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
  label_groups(two_phase, true);
  label_groups(single_phase, false);

  // A field too narrow for its name gets a number inside, where that fits,
  // or beside it with a leader line; its name goes in the legend.
  int key_number = 0;
  std::vector<std::pair<PagePoint, PagePoint>> leaders;
  for (const std::vector<const Field*>& parts : unplaced) {
    std::string key = std::to_string(++key_number);
    const std::string name = field_name(map, *parts.front(), frame.axes.labels);
    std::optional<std::pair<std::size_t, LabelBox>> at;
    std::vector<Field> copies;
    for (const Field* part : parts) copies.push_back(*part);
    std::vector<std::size_t> members(copies.size());
    for (std::size_t k = 0; k < members.size(); ++k) members[k] = k;
    for (const double size : {kKeySize, kSmallKeySize}) {
      at = best_place(measure, frame, copies, members, key, size, 1.0, taken);
      if (at) {
        labels.inside.push_back({key, at->second, size, "field-key"});
        taken.push_back(at->second);
        break;
      }
    }
    // A legend entry without its key on the diagram names nothing a reader
    // can find: a smaller key, a leader across other fields, and at last a
    // key in the least crowded place, before that.
    struct Try {
      double size;
      bool across_fields, anywhere;
    };
    for (const Try attempt : {Try{kKeySize, false, false}, Try{kSmallKeySize, false, false}, Try{kKeySize, true, false},
                              Try{kSmallKeySize, true, true}}) {
      if (at) break;
      if (auto leader = leader_label(measure, frame, two_phase, parts, key, attempt.size, attempt.across_fields,
                                     attempt.anywhere, lines, taken, leaders)) {
        taken.push_back(leader->label.box);
        leaders.emplace_back(leader->inside, leader->attach);
        labels.leaders.push_back(*leader);
        break;
      }
      if (attempt.anywhere) key.clear();  // no place inside the frame at all: the legend alone names it
    }
    labels.in_legend.push_back({key, name, parts.front()});
  }
  return labels;
}

}  // namespace plot
