#include "plot/map_labels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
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
        if (faults > 0 && !anywhere) continue;
        // The score is compared term by term: a place already worse in one
        // term than the best loses whatever the others, which are dearer to
        // find on a map of many lines.
        if (best && faults > std::get<0>(best_score)) continue;
        // A leader leaves its field into the one its key sits in, across
        // one line; across more it runs through another field.
        int enough = across_fields ? std::numeric_limits<int>::max() - 1 : 1;
        if (best && faults == std::get<0>(best_score)) enough = std::min(enough, std::get<1>(best_score));
        const int crossings = lines.crossings(inside, attach, enough);
        if (crossings > 1 && !across_fields) continue;
        if (best && std::make_tuple(faults, crossings, distance > kNearLeader) >
                        std::make_tuple(std::get<0>(best_score), std::get<1>(best_score), std::get<2>(best_score)))
          continue;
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

std::vector<LabelBox> invariant_label_rows(const DiagramFrame& frame, PagePoint from, PagePoint to,
                                           const std::vector<InvariantRow>& rows, double row_height,
                                           const LineIndex& lines, const LineIndex& invariant_lines,
                                           const std::vector<LabelBox>& taken) {
  // Over a boundary its backdrop keeps it readable, over an invariant's
  // line it hides where the line runs, over a label it hides the label, and
  // a row far from its line reads as another line's.
  constexpr int kOverLine = 1, kOverInvariant = 2, kOverLabel = 4, kAstray = 16;
  constexpr double kGap = 3.0;
  constexpr int kBeyondEnds = 3;     // places beyond each end, half a label apart
  constexpr int kFartherRows = 2;    // places a row and two rows farther out
  constexpr double kFarthest = 3.0;  // rows between a row and its line, at most, past the gap
  const std::size_t count = rows.size();
  double width = 0.0, highest = from.y, lowest = from.y;
  for (const InvariantRow& row : rows) {
    width = std::max(width, row.width);
    highest = std::min(highest, row.from.y);
    lowest = std::max(lowest, row.from.y);
  }
  const double y = from.y;
  const PagePoint middle{(from.x + to.x) / 2.0, y};
  // Across: centred, at the ends, at every tenth of the stretch, and just
  // beyond either end. A label farther out would read as another line's.
  std::vector<double> lefts = {middle.x - width / 2.0, from.x + kGap, to.x - kGap - width};
  for (int k = 1; k < 10; ++k) lefts.push_back(from.x + (to.x - from.x) * k / 10.0 - width / 2.0);
  for (int k = 0; k < kBeyondEnds; ++k) {
    lefts.push_back(to.x + 2 * kGap + k * width / 2.0);
    lefts.push_back(from.x - 2 * kGap - width - k * width / 2.0);
  }
  // Up and down, the tops of the rows: on the lines; under them, over them,
  // and a row and two farther; and the first rows over the lines with the
  // rest under them, each row as near its own line as the others let it.
  std::vector<std::vector<double>> stacks;
  const auto split = [&](std::size_t above, int farther) {
    std::vector<double> tops;
    const double out = farther * (row_height + 1.0);
    for (std::size_t k = 0; k < count; ++k) {
      tops.push_back(k < above ? highest - kGap - out - static_cast<double>(above - k) * row_height
                               : lowest + kGap + out + static_cast<double>(k - above) * row_height);
    }
    stacks.push_back(tops);
  };
  std::vector<double> centred;
  for (std::size_t k = 0; k < count; ++k)
    centred.push_back(y - row_height * static_cast<double>(count) / 2.0 + static_cast<double>(k) * row_height);
  stacks.push_back(centred);
  for (int farther = 0; farther <= kFartherRows; ++farther) {
    split(0, farther);
    split(count, farther);
  }
  for (std::size_t above = 1; above < count; ++above) split(above, 0);

  const auto astray = [&](double left, const std::vector<double>& tops) {
    for (std::size_t k = 0; k < count; ++k) {
      const InvariantRow& row = rows[k];
      const double across =
          std::max({0.0, std::min(row.from.x, row.to.x) - (left + row.width), left - std::max(row.from.x, row.to.x)});
      const double upright = std::max({0.0, row.from.y - (tops[k] + row_height), tops[k] - row.from.y});
      if (across > row.width || upright > kFarthest * row_height + kGap) return true;
    }
    return false;
  };
  const FrameBox& f = frame.box;
  const auto in_frame = [&](const LabelBox& b) {
    return b.left >= f.left + 1.0 && b.left + b.width <= f.left + f.width - 1.0 && b.top >= f.top + 1.0 &&
           b.top + b.height <= f.top + f.height - 1.0;
  };
  const auto boxes_of = [&](double left, const std::vector<double>& tops) {
    std::vector<LabelBox> boxes;
    for (const double top : tops) boxes.push_back({left, top, width, row_height});
    return boxes;
  };
  std::optional<std::vector<LabelBox>> best;
  std::pair<int, double> best_score{};
  for (const double left : lefts) {
    for (const std::vector<double>& tops : stacks) {
      const std::vector<LabelBox> boxes = boxes_of(left, tops);
      if (!std::all_of(boxes.begin(), boxes.end(), in_frame)) continue;
      int faults = astray(left, tops) ? kAstray : 0;
      double dy = 0.0;
      for (const LabelBox& box : boxes) {
        faults += (lines.crosses(box) ? kOverLine : 0) + (invariant_lines.crosses(box) ? kOverInvariant : 0);
        for (const LabelBox& t : taken) faults += overlap(t, box) ? kOverLabel : 0;
        dy += (box.top + row_height / 2.0 - middle.y) / static_cast<double>(count);
      }
      const double dx = left + width / 2.0 - middle.x;
      const std::pair<int, double> score{faults, dx * dx + 4.0 * dy * dy};
      if (!best || score < best_score) {
        best = boxes;
        best_score = score;
      }
    }
  }
  if (best) return *best;
  const double left = std::clamp(lefts[0], f.left + 2.0, std::max(f.left + 2.0, f.left + f.width - width - 2.0));
  return boxes_of(left, centred);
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
    const std::string name = field_name(map, *parts.front(), frame.axes.labels);
    // Fields apart of the same phases share a key, as they share a name: the
    // legend names each once.
    const auto entry = std::find_if(labels.in_legend.begin(), labels.in_legend.end(),
                                    [&](const FieldLabels::InLegend& e) { return e.name == name; });
    const bool keyed = entry != labels.in_legend.end() && !entry->key.empty();
    std::string key = keyed ? entry->key : std::to_string(++key_number);
    std::optional<std::pair<std::size_t, LabelBox>> at;
    std::vector<Field> copies;
    for (const Field* part : parts) copies.push_back(*part);
    std::vector<std::size_t> members(copies.size());
    for (std::size_t k = 0; k < members.size(); ++k) members[k] = k;
    for (const double size : {kKeySize, kSmallKeySize}) {
      at = best_place(measure, frame, copies, members, key, size, 1.0, taken);
      // A leader through the key would seem to point at it.
      if (at && std::any_of(leaders.begin(), leaders.end(), [&](const auto& leader) {
            return crosses({leader.first, leader.second}, at->second);
          }))
        at.reset();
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
    if (entry == labels.in_legend.end()) {
      labels.in_legend.push_back({key, name, parts.front()});
    } else if (!keyed) {
      entry->key = key;
    }
  }
  return labels;
}

}  // namespace plot
