// The plotting tool as a user runs it: a results file in, an SVG file out,
// messages and exit statuses for what goes wrong.
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plot_run.h"
#include "program_run.h"
#include "source_file.h"
#include "results_lines.h"
#include "svg_reading.h"
#include "xml_document.h"

namespace {

using results_lines::line;

using e2e::PlotRun;
using e2e::run_plot;
using svg_reading::axis_of;
using svg_reading::LabelledAxis;
using svg_reading::number;
using svg_reading::with_class;

struct Spot {
  double x, t;
};

TEST(PlotCli, DrawsAHandMadeResultsFileWithPointsAndTieLinesWhereTheAxesSay) {
  const std::string data_txt = line({"900.0000", "0.2000000", "0.3500000"}) +
                               // Six values: the row wraps onto a second line.
                               line({"901.0000", "0.2100000", "0.3600000", "0.6000000", "0.7500000"}) +
                               line({"5.0000001E-02", "0.9000000"}) + line({"902.0000"}) +
                               // Four values: a full line, and the next line is a new row.
                               line({"903.0000", "0.1000000", "0.2000000", "0.3000000", "0.4000000"}) +
                               line({"904.0000", "0.5000000", "0.6000000"});
  const PlotRun plot = run_plot({}, {{"data.txt", data_txt}});
  EXPECT_EQ(0, plot.run.status);
  EXPECT_EQ("", plot.run.out);
  EXPECT_EQ("", plot.run.err);
  ASSERT_TRUE(plot.picture.has_value());
  const std::vector<xml_check::Element> svg = xml_check::read_elements(*plot.picture);
  ASSERT_EQ("svg", svg.front().name);

  const LabelledAxis across = axis_of(svg, "tick-x", "x");
  const LabelledAxis up = axis_of(svg, "tick-t", "y");
  EXPECT_EQ(0.0, across.first_value);
  EXPECT_EQ(1.0, across.last_value);
  EXPECT_LE(up.first_value, 900.0);
  EXPECT_GE(up.last_value, 904.0);
  // The frame runs from the first tick to the last on both axes.
  const xml_check::Element frame = with_class(svg, "frame").at(0);
  EXPECT_NEAR(across.first_position, number(frame, "x"), 1.0);
  EXPECT_NEAR(across.last_position, number(frame, "x") + number(frame, "width"), 1.0);
  EXPECT_NEAR(up.first_position, number(frame, "y") + number(frame, "height"), 1.0);
  EXPECT_NEAR(up.last_position, number(frame, "y"), 1.0);

  const Spot points[] = {{0.2, 900}, {0.35, 900}, {0.21, 901}, {0.36, 901}, {0.6, 901}, {0.75, 901}, {0.05, 901},
                         {0.9, 901}, {0.1, 903},  {0.2, 903},  {0.3, 903},  {0.4, 903}, {0.5, 904},  {0.6, 904}};
  const std::vector<xml_check::Element> circles = with_class(svg, "point");
  ASSERT_EQ(std::size(points), circles.size());
  for (std::size_t k = 0; k < circles.size(); ++k) {
    SCOPED_TRACE("point " + std::to_string(k + 1));
    EXPECT_NEAR(across.position(points[k].x), number(circles[k], "cx"), 1.0);
    EXPECT_NEAR(up.position(points[k].t), number(circles[k], "cy"), 1.0);
  }

  const Spot ends[][2] = {{{0.2, 900}, {0.35, 900}}, {{0.21, 901}, {0.36, 901}}, {{0.6, 901}, {0.75, 901}},
                          {{0.05, 901}, {0.9, 901}}, {{0.1, 903}, {0.2, 903}},   {{0.3, 903}, {0.4, 903}},
                          {{0.5, 904}, {0.6, 904}}};
  const std::vector<xml_check::Element> ties = with_class(svg, "tie");
  ASSERT_EQ(std::size(ends), ties.size());
  for (std::size_t k = 0; k < ties.size(); ++k) {
    SCOPED_TRACE("tie-line " + std::to_string(k + 1));
    EXPECT_NEAR(across.position(ends[k][0].x), number(ties[k], "x1"), 1.0);
    EXPECT_NEAR(up.position(ends[k][0].t), number(ties[k], "y1"), 1.0);
    EXPECT_NEAR(across.position(ends[k][1].x), number(ties[k], "x2"), 1.0);
    EXPECT_NEAR(up.position(ends[k][1].t), number(ties[k], "y2"), 1.0);
  }

  std::vector<std::string> titles;
  for (const auto& e : with_class(svg, "axis-title")) titles.push_back(e.text);
  EXPECT_EQ((std::vector<std::string>{"Mole fraction of B", "Temperature (K)"}), titles);
  EXPECT_EQ("Phase diagram", with_class(svg, "title").at(0).text);
}

TEST(PlotCli, TakesTheResultsFileTitleAndOutputFromTheCommandLine) {
  const PlotRun plot = run_plot({"--title", "Cu-Ni & friends", "-o", "lens.svg", "lens.txt"},
                                {{"lens.txt", line({"1500.000", "0.4000000", "0.6000000"})}}, "lens.svg");
  EXPECT_EQ(0, plot.run.status);
  EXPECT_EQ("", plot.run.err);
  ASSERT_TRUE(plot.picture.has_value());
  const std::vector<xml_check::Element> svg = xml_check::read_elements(*plot.picture);
  EXPECT_EQ("Cu-Ni & friends", with_class(svg, "title").at(0).text);
  EXPECT_EQ(2u, with_class(svg, "point").size());
  EXPECT_FALSE(std::filesystem::exists(plot.run.folder / "diagram.svg"));
}

struct FailureCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> files;
  int status;
  const char* err;
};

TEST(PlotCli, ReportsWhatIsWrongAndWritesNoPicture) {
  const std::string full_row = line({"900.0000", "0.1000000", "0.2000000", "0.3000000", "0.4000000"});
  const std::string one_row = line({"900.0000", "0.2000000", "0.3000000"});
  const FailureCase cases[] = {
      {"an empty file", {}, {{"data.txt", ""}}, 1, "phasediagram-plot: data.txt: the input is empty\n"},
      {"white space alone",
       {},
       {{"data.txt", " \r\n"}},
       1,
       "phasediagram-plot: data.txt: the input holds only white space\n"},
      {"temperatures only: no boundary to draw",
       {},
       {{"data.txt", line({"900.0000"}) + line({"901.0000"}) + line({"902.0000"})}},
       1,
       "phasediagram-plot: data.txt: no boundaries to draw: every row holds its temperature alone\n"},
      {"a continuation after a short line",
       {},
       {{"data.txt", line({"900.0000", "0.2000000", "0.3000000"}) + line({"0.4000000", "0.5000000"})}},
       1,
       "phasediagram-plot: data.txt:2: the line starts with \"0.4000000\", not a whole temperature, and "
       "cannot continue the row above: line 1 holds fewer than five fields\n"},
      {"a bad field after a wrapped row",
       {"results.txt"},
       {{"results.txt", full_row + line({"0.5000000"}) + line({"901.0000", "0.5O00000"})}},
       1,
       "phasediagram-plot: results.txt:3: field 2 is not a real number: \"  0.5O00000    \"\n"},
      {"no results file", {}, {}, 1, "phasediagram-plot: cannot read data.txt: No such file or directory\n"},
      {"an output folder that does not exist",
       {"-o", "missing/diagram.svg"},
       {{"data.txt", one_row}},
       1,
       "phasediagram-plot: cannot write missing/diagram.svg: No such file or directory\n"},
      {"an unknown option",
       {"--colour"},
       {{"data.txt", one_row}},
       2,
       "phasediagram-plot: unknown option --colour\nTry 'phasediagram-plot --help'.\n"},
      {"an unknown option with a value",
       {"--colour=red"},
       {{"data.txt", one_row}},
       2,
       "phasediagram-plot: unknown option --colour\nTry 'phasediagram-plot --help'.\n"},
      {"a second file after the end of the options",
       {"--", "a.txt", "-b.txt"},
       {{"a.txt", one_row}},
       2,
       "phasediagram-plot: only one file can be drawn, but -b.txt is a second\nTry 'phasediagram-plot --help'.\n"},
      {"an option without its value",
       {"--title"},
       {{"data.txt", one_row}},
       2,
       "phasediagram-plot: option --title needs a value\nTry 'phasediagram-plot --help'.\n"},
      {"two results files",
       {"a.txt", "b.txt"},
       {{"a.txt", one_row}},
       2,
       "phasediagram-plot: only one file can be drawn, but b.txt is a second\n"
       "Try 'phasediagram-plot --help'.\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PlotRun plot = run_plot(c.arguments, c.files);
    EXPECT_EQ(c.status, plot.run.status);
    EXPECT_EQ(c.err, plot.run.err);
    EXPECT_EQ("", plot.run.out);
    EXPECT_FALSE(plot.picture.has_value());
  }
}

TEST(PlotCli, HelpDescribesTheToolAndExitsCleanly) {
  const PlotRun plot = run_plot({"--help"}, {{"data.txt", line({"900.0000"})}});
  EXPECT_EQ(0, plot.run.status);
  EXPECT_EQ("", plot.run.err);
  EXPECT_TRUE(plot.run.out.starts_with("Usage: phasediagram-plot [OPTIONS] [FILE]\n")) << plot.run.out;
  for (const char* mention : {"--title TEXT", "-o, --output PATH", "diagram.svg", "data.txt", "NaN or Infinity",
                              ".svg, .png or .pdf", "--rows RESULTS", "--components A,B", "--celsius", "--wt",
                              "--masses MA,MB", "--size WxH", "phasediagram-map --json"}) {
    EXPECT_NE(std::string::npos, plot.run.out.find(mention)) << mention;
  }
  EXPECT_FALSE(plot.picture.has_value());
  // The help and the manual give the page's size in the same units: an SVG
  // states its size without a unit, which SVG reads as pixels.
  const std::string manual = test_support::source_file("man/phasediagram-plot.1");
  EXPECT_NE(std::string::npos, plot.run.out.find("pixels (PNG, SVG) or points (PDF)"));
  EXPECT_NE(std::string::npos, manual.find("The page: pixels in a PNG and in an SVG"));
  EXPECT_NE(std::string::npos, manual.find("points in a PDF"));
  EXPECT_EQ(std::string::npos, manual.find("user units"));
}

}  // namespace
