// The plotting tool in process: the axis range and the page mapping of a
// results file's rows, and what the SVG draws for each row.
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "results/results_file.h"
#include "plot/rows_diagram.h"
#include "svg_reading.h"
#include "xml_document.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The rows' frame on the default page, in K and mole fraction.
plot::DiagramFrame rows_frame(const std::vector<results::ResultRow>& rows) {
  return plot::rows_frame(rows, plot::frame_box(plot::PageSize{}), plot::AxisOptions{});
}

std::string render_svg(const std::vector<results::ResultRow>& rows, std::string_view title) {
  plot::PlotOptions options;
  options.title = title;
  return plot::render_rows(rows, options, plot::PictureFormat::Svg);
}

struct AxisCase {
  const char* name;
  std::vector<double> temperatures;
  double bottom, top, step;
};

TEST(DiagramFrame, TemperatureAxisCoversTheRowsFromTickToTick) {
  const AxisCase cases[] = {
      {"no rows: the default range", {}, 0, 1000, 100},
      {"one temperature gets 10 K around it", {1000}, 995, 1005, 1},
      {"a few temperatures get 10 K around their middle", {900, 901, 902, 903, 904}, 897, 907, 1},
      {"a copper-nickel-like range", {1357, 1500, 1728}, 1350, 1750, 50},
      {"a wide range", {300, 1800}, 200, 1800, 200},
      {"below zero", {-50, 50}, -50, 50, 10},
      {"a temperature too large for 10 K to show", {1e30}, 0, 0, 0},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<results::ResultRow> rows;
    for (double t : c.temperatures) rows.push_back({t, {}});
    const plot::DiagramFrame frame = rows_frame(rows);
    if (c.step != 0) {
      EXPECT_EQ(c.bottom, frame.temperature.first);
      EXPECT_EQ(c.top, frame.temperature.last);
      EXPECT_EQ(c.step, frame.temperature.step);
    }
    // Whatever the rows: the axis covers them in at most ten steps.
    EXPECT_LT(frame.temperature.first, frame.temperature.last);
    for (double t : c.temperatures) {
      EXPECT_LE(frame.temperature.first, t);
      EXPECT_GE(frame.temperature.last, t);
    }
    EXPECT_LE((frame.temperature.last - frame.temperature.first) / frame.temperature.step, 10.0 + 1e-9);
  }
}

TEST(DiagramFrame, MapsCompositionAcrossAndTemperatureUpClampingToTheFrame) {
  const plot::DiagramFrame frame = rows_frame({{900, {}}, {1100, {}}});
  const double right = frame.box.left + frame.box.width;
  const double bottom = frame.box.top + frame.box.height;
  struct Case {
    double composition, temperature, x, y;
  };
  const Case cases[] = {
      {0.0, frame.temperature.first, frame.box.left, bottom},
      {1.0, frame.temperature.last, right, frame.box.top},
      {0.25, (frame.temperature.first * 3 + frame.temperature.last) / 4, frame.box.left + frame.box.width / 4,
       bottom - frame.box.height / 4},
      {1.002, frame.temperature.last, right, frame.box.top},
      {-0.1, frame.temperature.first, frame.box.left, bottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x = " << c.composition << ", T = " << c.temperature);
    const plot::PagePoint at = plot::page_position(frame, c.composition, c.temperature);
    EXPECT_DOUBLE_EQ(c.x, at.x);
    EXPECT_DOUBLE_EQ(c.y, at.y);
  }
}

using svg_reading::number;
using svg_reading::with_class;

TEST(SvgDiagram, DrawsEveryFiniteValueAsAPointAndEveryFinitePairAsATieLine) {
  const std::vector<results::ResultRow> rows = {
      // Pairs (0.2, 0.4) and (0.7, 0.8) are drawn, (NaN, 0.6) only as 0.6;
      // 0.9 has no partner and stays a point alone.
      {900, {0.2, 0.4, kNaN, 0.6, 0.7, 0.8, 0.9}},
      {901, {kInf, -kInf}},
      {902, {}},
      // A composition a little above 1 lands on the frame's right edge.
      {903, {1.002, 0.98}},
  };
  const std::vector<xml_check::Element> svg = xml_check::read_elements(render_svg(rows, "lens"));
  const plot::DiagramFrame frame = rows_frame(rows);

  struct Spot {
    double x, t;
  };
  const Spot points[] = {{0.2, 900}, {0.4, 900}, {0.6, 900}, {0.7, 900},
                         {0.8, 900}, {0.9, 900}, {1.0, 903}, {0.98, 903}};
  const std::vector<xml_check::Element> circles = with_class(svg, "point");
  ASSERT_EQ(std::size(points), circles.size());
  for (std::size_t k = 0; k < circles.size(); ++k) {
    SCOPED_TRACE("point " + std::to_string(k + 1));
    const plot::PagePoint at = plot::page_position(frame, points[k].x, points[k].t);
    // Coordinates are written with two decimals.
    EXPECT_NEAR(at.x, number(circles[k], "cx"), 0.005);
    EXPECT_NEAR(at.y, number(circles[k], "cy"), 0.005);
  }

  const Spot ends[][2] = {{{0.2, 900}, {0.4, 900}}, {{0.7, 900}, {0.8, 900}}, {{1.0, 903}, {0.98, 903}}};
  const std::vector<xml_check::Element> ties = with_class(svg, "tie");
  ASSERT_EQ(std::size(ends), ties.size());
  for (std::size_t k = 0; k < ties.size(); ++k) {
    SCOPED_TRACE("tie-line " + std::to_string(k + 1));
    const plot::PagePoint from = plot::page_position(frame, ends[k][0].x, ends[k][0].t);
    const plot::PagePoint to = plot::page_position(frame, ends[k][1].x, ends[k][1].t);
    EXPECT_NEAR(from.x, number(ties[k], "x1"), 0.005);
    EXPECT_NEAR(from.y, number(ties[k], "y1"), 0.005);
    EXPECT_NEAR(to.x, number(ties[k], "x2"), 0.005);
    EXPECT_NEAR(to.y, number(ties[k], "y2"), 0.005);
  }
}

TEST(SvgDiagram, WithoutRowsDrawsLabelledAxesOverTheDefaultRange) {
  const std::vector<xml_check::Element> svg = xml_check::read_elements(render_svg({}, "empty"));
  EXPECT_TRUE(with_class(svg, "point").empty());
  EXPECT_TRUE(with_class(svg, "tie").empty());
  std::vector<std::string> across, up, titles;
  for (const auto& e : with_class(svg, "tick-x")) across.push_back(e.text);
  for (const auto& e : with_class(svg, "tick-t")) up.push_back(e.text);
  for (const auto& e : with_class(svg, "axis-title")) titles.push_back(e.text);
  EXPECT_EQ((std::vector<std::string>{"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}),
            across);
  EXPECT_EQ((std::vector<std::string>{"0", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"}), up);
  EXPECT_EQ((std::vector<std::string>{"Mole fraction of B", "Temperature (K)"}), titles);
}

TEST(SvgDiagram, AnyTitleKeepsTheDocumentWellFormed) {
  // Markup characters, a control character and a byte that is not UTF-8 (a
  // title typed in a legacy code page).
  const std::string title = "Cu\xE2\x80\x93Ni <\xCE\xB1> & \"\xCE\xB2\" \xB0\x01";
  const std::vector<xml_check::Element> svg = xml_check::read_elements(render_svg({}, title));
  ASSERT_FALSE(svg.empty());
  EXPECT_EQ("svg", svg.front().name);
  const std::string shown = "Cu\xE2\x80\x93Ni <\xCE\xB1> & \"\xCE\xB2\" \xEF\xBF\xBD ";
  EXPECT_EQ(shown, svg[1].text);  // <title>
  EXPECT_EQ(shown, with_class(svg, "title").at(0).text);
}

}  // namespace
