// Where a label fits inside a field: the field as horizontal slices on the
// page, the label as a box, and the boxes already taken as obstacles.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "plot/diagram_frame.h"

namespace plot {

// The field spans x from `left` to `right` at page height y; between two
// slices both edges run straight.
struct PageSlice {
  double y = 0.0;
  double left = 0.0;
  double right = 0.0;
};

struct LabelBox {
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;
};

bool overlap(const LabelBox& a, const LabelBox& b);

// The slices of a field as covers() takes them: the finite ones, by height.
std::vector<PageSlice> ordered_slices(std::vector<PageSlice> slices);

// Whether the field given by `slices` (in any order) covers part of the box.
// A label is tried at many places against the same fields: slices already
// ordered_slices() are taken as they are, without a copy.
bool covers(const std::vector<PageSlice>& slices, const LabelBox& box);

// Whether any segment of the polyline passes through the box.
bool crosses(const std::vector<PagePoint>& line, const LabelBox& box);

// The segments of many polylines, sorted into the cells of a grid over the
// page so that a question about one small box or one short segment looks at
// the few segments near it, not at every line of the diagram: a map of a
// kelvin's step draws its boundaries in thousands of segments.
class LineIndex {
 public:
  explicit LineIndex(const std::vector<std::vector<PagePoint>>& lines);
  // Whether any segment passes through the box.
  bool crosses(const LabelBox& box) const;
  // How many segments the segment from a to b crosses, counted no further
  // than one past `enough`: a search that only compares counts stops there.
  int crossings(PagePoint a, PagePoint b, int enough = std::numeric_limits<int>::max() - 1) const;

 private:
  // The segments in the cells the rectangle reaches, each once.
  const std::vector<std::size_t>& near(double left, double right, double top, double bottom) const;

  std::vector<std::pair<PagePoint, PagePoint>> segments_;
  std::vector<std::vector<std::size_t>> cells_;  // the segments reaching into each cell, row by row
  std::size_t columns_ = 0, rows_ = 0;
  double left_ = 0.0, top_ = 0.0;
  // The query that last found each segment, so that one found in several
  // cells counts once without sorting what near() finds.
  mutable std::vector<std::size_t> seen_;
  mutable std::size_t query_ = 0;
  mutable std::vector<std::size_t> found_;
};

// Whether the segments from a to b and from c to d cross.
bool segments_cross(PagePoint a, PagePoint b, PagePoint c, PagePoint d);

// A place for a label and how much room it leaves around the box.
struct Placement {
  LabelBox box;
  double clearance = 0.0;  // pixels beyond the margin to the nearest edge or obstacle
};

// The best place for a box of `width` x `height` in the field given by
// `slices` (in any order): inside the field with `margin` to spare on every
// side, inside `clip`, clear of every obstacle (plus the margin). Candidates
// stand at every slice height, centred in each stretch the obstacles leave
// free; the one with the most room around it wins, across and up and down
// alike, so a label in a wedge sits where the wedge has opened and not in its
// widest corner against the line that closes it. Nothing when no candidate
// fits.
std::optional<Placement> place_label(std::vector<PageSlice> slices, double width, double height, double margin,
                                     const std::vector<LabelBox>& obstacles, const FrameBox& clip);

}  // namespace plot
