// Where the labels of a phase map go. An invariant's label sits beside its
// line; a field's name sits inside the field where it fits, else a numbered
// key does, inside or beside the field with a leader line, and the name goes
// to the legend. Every place is chosen among candidates scored against the
// lines drawn and the labels already placed (label_placement.h), so that a
// crowded diagram still reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "equilibrium/phase_map.h"
#include "plot/diagram_frame.h"
#include "plot/label_placement.h"
#include "plot/map_fields.h"
#include "plot/text_measure.h"

namespace plot {

inline constexpr double kFieldLabelSize = 12.0;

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

// Invariants drawn too close to be labelled apart share one label: a block
// of rows, one for each, highest first, so that each row stands by its own
// line as the lines stand over each other.
struct InvariantRow {
  PagePoint from, to;  // its line, or its point where from and to meet
  double width = 0.0;  // of its text
};

// The places of the rows of `rows`, each `row_height` high and as wide as
// the widest, whose lines together run from `from` to `to` (at the height of
// their middle): of the places beside them (on them; under or over them, or
// a row or two farther; or the first rows over them and the rest under
// them; at their middle, along them or just beyond their ends), inside the
// frame, where every row lies at most three rows and a gap above or below
// its own line and at most its own width beyond that line's ends, clear of
// every line and every label already placed, the one nearest the middle of
// the lines. When none is clear, the one with the fewest faults, a label
// overlapped counting most, then an invariant's line among
// `invariant_lines` (which `lines` holds too), then any other line: still
// beside its lines, its white backdrop keeping it readable there.
std::vector<LabelBox> invariant_label_rows(const DiagramFrame& frame, PagePoint from, PagePoint to,
                                           const std::vector<InvariantRow>& rows, double row_height,
                                           const LineIndex& lines, const LineIndex& invariant_lines,
                                           const std::vector<LabelBox>& taken);

// The place for the caption of an isotherm at page height `y`, of `text`'s
// size: of the places just above and just below the line, from its left end
// to its right, and a row farther out, inside the frame, the one that
// crosses no line, no label in `taken` and no leader, nearest the line's
// left end just above it; when none is clear, the one with the fewest such
// faults.
LabelBox isotherm_label_box(const DiagramFrame& frame, double y, const TextBox& text, const LineIndex& lines,
                            const std::vector<LabelBox>& taken,
                            const std::vector<std::pair<PagePoint, PagePoint>>& leaders);

// The labels of a map's fields, and the fields that the legend names.
struct FieldLabels {
  std::vector<PlacedLabel> inside;                       // names, then keys, each inside its field
  std::vector<LeaderLabel> leaders;                      // keys beside their fields
  std::vector<std::optional<LabelBox>> two_phase_boxes;  // the name's box in each two-phase field that holds it
  // The name of connected fields that did not fit it: their key ("" where
  // no key fit either, so that the legend alone names them), the name and
  // the first part of the first of them.
  struct InLegend {
    std::string key;
    std::string name;
    const Field* first = nullptr;
  };
  std::vector<InLegend> in_legend;
};

// Names every connected field of `two_phase` and `single_phase` (two-phase
// fields first) once, in whichever of its parts leaves the name the most
// room, at the full size or a size smaller; a field too narrow for its name
// gets a key numbered from 1, which every other field of its name shares.
// Every box placed is added to `taken`, which
// holds the invariants' labels before; `lines` are the lines drawn.
FieldLabels place_field_labels(const equilibrium::PhaseMap& map, const DiagramFrame& frame,
                               const std::vector<Field>& two_phase, const std::vector<Field>& single_phase,
                               const LineIndex& lines, const TextMeasure& measure, std::vector<LabelBox>& taken);

}  // namespace plot
