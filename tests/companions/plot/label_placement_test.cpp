// The line index answers as a look at every segment would: it only spares
// the look at segments far from the question, so on lines of many short
// segments, long ones, ones along the page's edges and questions that reach
// past the lines on every side, its answers match the plain count.
#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plot/label_placement.h"

namespace {

using plot::LabelBox;
using plot::PagePoint;

TEST(LineIndex, AnswersAsEverySegmentWouldOnItsOwn) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> across(100.0, 500.0), step(-3.0, 3.0), size(0.0, 60.0);
  std::vector<std::vector<PagePoint>> lines;
  // Boundaries of a fine map: hundreds of short steps.
  for (int k = 0; k < 6; ++k) {
    std::vector<PagePoint> line{{across(random), 100.0}};
    for (int n = 0; n < 300; ++n) line.push_back({line.back().x + step(random), line.back().y + 1.0});
    lines.push_back(line);
  }
  // Invariants across the whole frame, a vertical edge, and a single point.
  lines.push_back({{100.0, 250.0}, {500.0, 250.0}});
  lines.push_back({{100.0, 100.0}, {100.0, 400.0}});
  lines.push_back({{300.0, 300.0}});
  const plot::LineIndex index(lines);
  std::vector<std::pair<PagePoint, PagePoint>> segments;
  for (const auto& line : lines)
    for (std::size_t k = 0; k + 1 < line.size(); ++k) segments.emplace_back(line[k], line[k + 1]);

  std::uniform_real_distribution<double> anywhere(40.0, 560.0);  // reaches past the lines on every side
  for (int trial = 0; trial < 2000; ++trial) {
    const LabelBox box{anywhere(random), anywhere(random), size(random), size(random)};
    bool meets = false;
    for (const auto& [a, b] : segments) meets = meets || plot::crosses({a, b}, box);
    ASSERT_EQ(index.crosses(box), meets) << box.left << "," << box.top << " " << box.width << "x" << box.height;

    const PagePoint a{anywhere(random), anywhere(random)}, b{anywhere(random), anywhere(random)};
    int count = 0;
    for (const auto& [c, d] : segments) count += plot::segments_cross(a, b, c, d) ? 1 : 0;
    ASSERT_EQ(index.crossings(a, b), count);
    // Counted no further than one past what the caller needs.
    ASSERT_EQ(index.crossings(a, b, 1), std::min(count, 2));
  }
}

}  // namespace
