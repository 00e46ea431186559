#include "plot/label_placement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace plot {

namespace {

// The field's span at height y, between the two slices around it.
PageSlice span_at(const std::vector<PageSlice>& slices, double y) {
  const auto above =
      std::lower_bound(slices.begin(), slices.end(), y, [](const PageSlice& s, double at) { return s.y < at; });
  if (above == slices.begin()) return slices.front();
  if (above == slices.end()) return slices.back();
  const PageSlice& upper = *(above - 1);
  const PageSlice& lower = *above;
  const double t = lower.y > upper.y ? (y - upper.y) / (lower.y - upper.y) : 0.0;
  return {y, upper.left + t * (lower.left - upper.left), upper.right + t * (lower.right - upper.right)};
}

// Liang–Barsky: the part of the segment from a to b inside the box is not
// empty.
bool segment_meets_box(PagePoint a, PagePoint b, const LabelBox& box) {
  double enter = 0.0, leave = 1.0;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.left, box.left + box.width - a.x, a.y - box.top, box.top + box.height - a.y};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0.0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
  }
  return enter <= leave;
}

constexpr double kCell = 8.0;  // pixels, a cell's side

// Whether two boxes, each given by its least and greatest x and y, lie apart:
// then nothing in one meets anything in the other. A cell holds segments
// that pass beside the box or segment asked about; this cheap test spares
// the exact one.
bool apart(double left, double right, double top, double bottom, double left2, double right2, double top2,
           double bottom2) {
  return right < left2 || left > right2 || bottom < top2 || top > bottom2;
}

}  // namespace

bool segments_cross(PagePoint a, PagePoint b, PagePoint c, PagePoint d) {
  const auto side = [](PagePoint p, PagePoint q, PagePoint r) {
    const double cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    return (cross > 0.0) - (cross < 0.0);
  };
  return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

LineIndex::LineIndex(const std::vector<std::vector<PagePoint>>& lines) {
  double left = std::numeric_limits<double>::infinity(), right = -left, top = left, bottom = -left;
  for (const auto& line : lines) {
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
      const PagePoint a = line[k], b = line[k + 1];
      if (!std::isfinite(a.y) || !std::isfinite(b.y) || !std::isfinite(a.x) || !std::isfinite(b.x)) continue;
      segments_.emplace_back(a, b);
      left = std::min({left, a.x, b.x});
      right = std::max({right, a.x, b.x});
      top = std::min({top, a.y, b.y});
      bottom = std::max({bottom, a.y, b.y});
    }
  }
  if (segments_.empty()) return;
  left_ = left;
  top_ = top;
  columns_ = static_cast<std::size_t>((right - left) / kCell) + 1;
  rows_ = static_cast<std::size_t>((bottom - top) / kCell) + 1;
  cells_.resize(columns_ * rows_);
  for (std::size_t k = 0; k < segments_.size(); ++k) {
    const auto& [a, b] = segments_[k];
    const auto first_row = static_cast<std::size_t>((std::min(a.y, b.y) - top_) / kCell);
    const auto last_row = std::min(rows_ - 1, static_cast<std::size_t>((std::max(a.y, b.y) - top_) / kCell));
    const auto first_column = static_cast<std::size_t>((std::min(a.x, b.x) - left_) / kCell);
    const auto last_column = std::min(columns_ - 1, static_cast<std::size_t>((std::max(a.x, b.x) - left_) / kCell));
    for (std::size_t row = first_row; row <= last_row; ++row)
      for (std::size_t column = first_column; column <= last_column; ++column)
        cells_[row * columns_ + column].push_back(k);
  }
}

const std::vector<std::size_t>& LineIndex::near(double left, double right, double top, double bottom) const {
  found_.clear();
  if (cells_.empty() || bottom < top_ || right < left_) return found_;
  const auto cell = [](double at, double from, std::size_t count) {
    return static_cast<std::size_t>(std::clamp((at - from) / kCell, 0.0, static_cast<double>(count - 1)));
  };
  const std::size_t first_row = cell(top, top_, rows_), last_row = cell(bottom, top_, rows_);
  const std::size_t first_column = cell(left, left_, columns_), last_column = cell(right, left_, columns_);
  if (seen_.size() != segments_.size()) seen_.assign(segments_.size(), 0);
  ++query_;
  for (std::size_t row = first_row; row <= last_row; ++row)
    for (std::size_t column = first_column; column <= last_column; ++column)
      for (const std::size_t k : cells_[row * columns_ + column])
        if (seen_[k] != query_) {
          seen_[k] = query_;
          found_.push_back(k);
        }
  return found_;
}

bool LineIndex::crosses(const LabelBox& box) const {
  const std::vector<std::size_t>& candidates = near(box.left, box.left + box.width, box.top, box.top + box.height);
  return std::any_of(candidates.begin(), candidates.end(), [&](std::size_t k) {
    const auto& [a, b] = segments_[k];
    if (apart(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), box.left,
              box.left + box.width, box.top, box.top + box.height))
      return false;
    return segment_meets_box(a, b, box);
  });
}

int LineIndex::crossings(PagePoint a, PagePoint b, int enough) const {
  int count = 0;
  for (const std::size_t k : near(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y))) {
    const auto& [c, d] = segments_[k];
    if (apart(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), std::min(c.x, d.x),
              std::max(c.x, d.x), std::min(c.y, d.y), std::max(c.y, d.y)))
      continue;
    if (segments_cross(a, b, c, d) && ++count > enough) break;
  }
  return count;
}

std::vector<PageSlice> ordered_slices(std::vector<PageSlice> slices) {
  std::erase_if(slices, [](const PageSlice& s) {
    return !std::isfinite(s.y) || !std::isfinite(s.left) || !std::isfinite(s.right);
  });
  std::sort(slices.begin(), slices.end(), [](const PageSlice& a, const PageSlice& b) { return a.y < b.y; });
  return slices;
}

bool covers(const std::vector<PageSlice>& given, const LabelBox& box) {
  const auto finite = [](const PageSlice& s) {
    return std::isfinite(s.y) && std::isfinite(s.left) && std::isfinite(s.right);
  };
  const bool ordered =
      std::all_of(given.begin(), given.end(), finite) &&
      std::is_sorted(given.begin(), given.end(), [](const PageSlice& a, const PageSlice& b) { return a.y < b.y; });
  std::vector<PageSlice> copy;
  if (!ordered) copy = ordered_slices(given);
  const std::vector<PageSlice>& slices = ordered ? given : copy;
  if (slices.empty()) return false;
  const double top = std::max(box.top, slices.front().y);
  const double bottom = std::min(box.top + box.height, slices.back().y);
  if (top > bottom) return false;
  const auto meets = [&](const PageSlice& s) { return s.left < box.left + box.width && s.right > box.left; };
  if (meets(span_at(slices, top)) || meets(span_at(slices, bottom))) return true;
  return std::any_of(slices.begin(), slices.end(),
                     [&](const PageSlice& s) { return s.y > top && s.y < bottom && meets(s); });
}

bool crosses(const std::vector<PagePoint>& line, const LabelBox& box) {
  for (std::size_t k = 0; k + 1 < line.size(); ++k) {
    if (segment_meets_box(line[k], line[k + 1], box)) return true;
  }
  return false;
}

bool overlap(const LabelBox& a, const LabelBox& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

std::optional<Placement> place_label(std::vector<PageSlice> slices, double width, double height, double margin,
                                     const std::vector<LabelBox>& obstacles, const FrameBox& clip) {
  std::erase_if(slices, [](const PageSlice& s) {
    return !std::isfinite(s.y) || !std::isfinite(s.left) || !std::isfinite(s.right);
  });
  if (slices.size() < 2) return std::nullopt;
  std::sort(slices.begin(), slices.end(), [](const PageSlice& a, const PageSlice& b) { return a.y < b.y; });
  const double half = height / 2.0 + margin;
  const double top_limit = std::max(slices.front().y, clip.top);
  const double bottom_limit = std::min(slices.back().y, clip.top + clip.height);

  std::optional<Placement> best;
  for (const PageSlice& centre : slices) {
    const double band_top = centre.y - half;
    const double band_bottom = centre.y + half;
    if (band_top < top_limit || band_bottom > bottom_limit) continue;
    const PageSlice first = span_at(slices, band_top);
    const PageSlice last = span_at(slices, band_bottom);
    double left = std::max({first.left, last.left, clip.left});
    double right = std::min({first.right, last.right, clip.left + clip.width});
    const auto inside = std::upper_bound(slices.begin(), slices.end(), band_top,
                                         [](double at, const PageSlice& s) { return at < s.y; });
    for (auto s = inside; s != slices.end() && s->y < band_bottom; ++s) {
      left = std::max(left, s->left);
      right = std::min(right, s->right);
    }
    if (right - left < width + 2.0 * margin) continue;
    // The stretches of the band the obstacles leave free.
    std::vector<std::pair<double, double>> blocked;
    for (const LabelBox& obstacle : obstacles) {
      if (obstacle.top >= band_bottom || obstacle.top + obstacle.height <= band_top) continue;
      blocked.emplace_back(obstacle.left - margin, obstacle.left + obstacle.width + margin);
    }
    std::sort(blocked.begin(), blocked.end());
    const double vertical = std::min(band_top - top_limit, bottom_limit - band_bottom);
    double from = left;
    const auto consider = [&](double to) {
      const double room = to - from - 2.0 * margin;
      if (room < width) return;
      const double clearance = std::min((room - width) / 2.0, vertical);
      if (!best || clearance > best->clearance) {
        best = Placement{{(from + to) / 2.0 - width / 2.0, centre.y - height / 2.0, width, height}, clearance};
      }
    };
    for (const auto& [block_left, block_right] : blocked) {
      if (block_right <= from) continue;
      if (block_left >= right) break;
      consider(std::min(block_left + margin, right));
      from = std::max(from, block_right - margin);
    }
    if (from < right) consider(right);
  }
  return best;
}

}  // namespace plot
