// Pictures for a lecture and a laboratory, drawn from databases' maps: phases
// under the names the user gives them in every format, amounts by mass with
// weight percent, a gap's two sides as two curves, a path's own temperatures.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_run.h"
#include "program_run.h"
#include "svg_reading.h"
#include "xml_document.h"

namespace {

using svg_reading::with_class;

// The JSON of a shipped database's map, made by the real phasediagram-map.
std::string database_map(const std::string& database, const std::string& elements) {
  static std::map<std::string, std::string> made;
  if (const auto found = made.find(database); found != made.end()) return found->second;
  e2e::RunOptions options;
  options.executable = PHASEDIAGRAM_MAP_EXE;
  options.arguments = {std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/databases/" + database, "--elements", elements,
                       "--json", "map.json"};
  const e2e::ProgramRun run = e2e::run_program("", options);
  if (run.status != 0) throw std::runtime_error("the map failed: " + run.err);
  return made[database] = *e2e::read_file(run.folder / "map.json");
}

std::vector<xml_check::Element> svg_of(const std::string& database, const std::string& elements,
                                       const std::vector<std::string>& options) {
  std::vector<std::string> arguments = {"map.json"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const e2e::PlotRun plot = e2e::run_plot(arguments, {{"map.json", database_map(database, elements)}});
  if (plot.run.status != 0 || !plot.picture) throw std::runtime_error("the plot failed: " + plot.run.err);
  return xml_check::read_elements(*plot.picture);
}

const std::vector<std::string> kLectureLabels = {"--label",         "FCC_A1=\xCE\xB1", "--label",
                                                 "BCT_A5=\xCE\xB2", "--label",         "LIQUID=L"};

TEST(LecturePictures, LabelsNameTheFieldsAndCurvesInEveryFormat) {
  const auto texts_of = [](const std::vector<xml_check::Element>& svg, const char* kind) {
    const auto found = svg_reading::texts(with_class(svg, kind));
    return std::set<std::string>(found.begin(), found.end());
  };
  const auto diagram = svg_of("pbsn.tdb", "PB,SN", kLectureLabels);
  const std::set<std::string> fields = texts_of(diagram, "field-label");
  for (const char* name : {"L", "\xCE\xB1", "\xCE\xB2", "L + \xCE\xB1", "L + \xCE\xB2", "\xCE\xB1 + \xCE\xB2"})
    EXPECT_EQ(fields.count(name), 1u) << name;
  for (const std::string& field : fields) EXPECT_EQ(field.find("FCC_A1"), std::string::npos) << field;

  std::vector<std::string> gibbs = kLectureLabels;
  gibbs.insert(gibbs.end(), {"--gibbs", "450"});
  EXPECT_EQ(texts_of(svg_of("pbsn.tdb", "PB,SN", gibbs), "curve-label"),
            (std::set<std::string>{"L", "\xCE\xB1", "\xCE\xB2"}));

  // PNG and PDF render the same names: the pictures differ from those drawn
  // under the database's names.
  for (const std::string picture : {"d.png", "d.pdf"}) {
    SCOPED_TRACE(picture);
    std::vector<std::string> labelled = {"map.json", "-o", picture};
    labelled.insert(labelled.end(), kLectureLabels.begin(), kLectureLabels.end());
    const auto with = e2e::run_plot(labelled, {{"map.json", database_map("pbsn.tdb", "PB,SN")}}, picture);
    const auto without =
        e2e::run_plot({"map.json", "-o", picture}, {{"map.json", database_map("pbsn.tdb", "PB,SN")}}, picture);
    ASSERT_EQ(with.run.status, 0) << with.run.err;
    EXPECT_EQ(with.run.err, "");
    ASSERT_TRUE(with.picture && without.picture);
    EXPECT_NE(*with.picture, *without.picture);
  }
}

TEST(LecturePictures, AGapsTwoSidesAreTwoCurvesThatAddUpToTheAlloy) {
  // Al-Zn of 30 % Zn at 563.15 K (290 °C) lies in the fcc gap: about 0.65 of
  // one side and 0.35 of the other, not one curve at 1.
  const auto svg =
      svg_of("alzn_mey.tdb", "AL,ZN",
             {"--fractions", "0.3", "--label", "FCC_A1=\xCE\xB1", "--label", "FCC_A1#2=\xCE\xB1\xE2\x80\xB2"});
  const auto names = svg_reading::texts(with_class(svg, "curve-label"));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"\xCE\xB1", "\xCE\xB1\xE2\x80\xB2", "HCP_A3", "LIQUID"}));
  const svg_reading::LabelledAxis across = svg_reading::axis_of(svg, "tick-x", "x");
  const svg_reading::LabelledAxis up = svg_reading::axis_of(svg, "tick-y", "y");
  const double at = across.position(563.0);
  std::vector<double> amounts;
  for (const auto& curve : with_class(svg, "phase-amount")) {
    const auto line = svg_reading::polygon(curve);
    const auto point = std::min_element(line.begin(), line.end(), [&](const auto& a, const auto& b) {
      return std::fabs(a.x - at) < std::fabs(b.x - at);
    });
    amounts.push_back((point->y - up.position(0.0)) / (up.position(1.0) - up.position(0.0)));
  }
  std::sort(amounts.begin(), amounts.end());
  ASSERT_EQ(amounts.size(), 4u);
  EXPECT_NEAR(amounts[2], 0.35, 0.01);
  EXPECT_NEAR(amounts[3], 0.65, 0.01);
  EXPECT_NEAR(amounts[0] + amounts[1] + amounts[2] + amounts[3], 1.0, 0.005);
}

TEST(LecturePictures, PathsSpanTheirOwnTemperaturesAndStateTheirBasis) {
  // Pb-Sn of 30 wt% Sn melts near 530 K, far below the map's top at 900 K.
  struct Case {
    std::vector<std::string> options;
    std::string up_title;
  };
  const Case cases[] = {
      {{"--fractions", "0.3"}, "Mole fraction of phase"},
      {{"--fractions", "30", "--wt"}, "Mass fraction of phase"},
      {{"--scheil", "30", "--wt"}, "Solid mass fraction"},
      {{"--scheil", "0.3"}, "Solid mole fraction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.up_title);
    const auto svg = svg_of("pbsn.tdb", "PB,SN", c.options);
    EXPECT_EQ(svg_reading::texts(with_class(svg, "axis-title"))[1], c.up_title);
    const svg_reading::LabelledAxis across = svg_reading::axis_of(svg, "tick-x", "x");
    EXPECT_LE(across.last_value, 600.0);
    EXPECT_GT(across.last_value, 520.0);
  }
}

TEST(LecturePictures, ADatabasesMapEndsAboveItsLiquidusOrWhereTheUserSays) {
  // Pb-Sn's map runs to 900 K; Pb melts at 600.6 K, the highest solid.
  struct Case {
    std::vector<std::string> options;
    double lowest_top, highest_top;
  };
  const Case cases[] = {
      {{}, 620.0, 660.0},
      {{"--trange", "400:500"}, 500.0, 500.0},
      {{"--celsius", "--trange", "100:200"}, 200.0, 200.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.size());
    const auto svg = svg_of("pbsn.tdb", "PB,SN", c.options);
    const svg_reading::LabelledAxis up = svg_reading::axis_of(svg, "tick-t", "y");
    const double top = up.last_value + (svg_reading::number(with_class(svg, "frame").at(0), "y") - up.last_position) /
                                           (up.last_position - up.first_position) * (up.last_value - up.first_value);
    EXPECT_GE(top, c.lowest_top - 0.01);
    EXPECT_LE(top, c.highest_top + 0.01);
  }
}

TEST(LecturePictures, AWindowOfCompositionsIsShownWholeAndNothingBeyondIt) {
  struct Case {
    std::vector<std::string> options;
    double left, right;  // the axis's ends, in its unit
  };
  const Case cases[] = {
      {{"--xrange", "0.2:0.65"}, 0.2, 0.65},
      {{"--wt", "--xrange", "15:60"}, 15.0, 60.0},
      {{"--celsius", "--wt", "--xrange", "90:100", "--trange", "150:250"}, 90.0, 100.0},
      {{"--xrange", "0.2:0.65", "--teach", "500"}, 0.2, 0.65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.size());
    const auto svg = svg_of("pbsn.tdb", "PB,SN", c.options);
    const svg_reading::LabelledAxis across = svg_reading::axis_of(svg, "tick-x", "x");
    const xml_check::Element frame = with_class(svg, "frame").at(0);
    const double left = svg_reading::number(frame, "x"), right = left + svg_reading::number(frame, "width");
    const auto value_at = [&](double x) {
      return across.first_value + (x - across.first_position) / (across.last_position - across.first_position) *
                                      (across.last_value - across.first_value);
    };
    EXPECT_NEAR(value_at(left), c.left, 1e-6 * c.right);
    EXPECT_NEAR(value_at(right), c.right, 1e-6 * c.right);
    EXPECT_GE(across.first_value, c.left);
    EXPECT_LE(across.last_value, c.right);
    // Everything of the map lies within the frame.
    for (const char* kind : {"boundary", "invariant", "two-phase-field", "single-phase-field", "isotherm"})
      for (const auto& element : with_class(svg, kind))
        for (const auto& [from, to] : svg_reading::segments(element)) {
          EXPECT_GE(std::min(from.x, to.x), left - 0.01) << kind;
          EXPECT_LE(std::max(from.x, to.x), right + 0.01) << kind;
        }
  }
}

TEST(LecturePictures, ASlideIsAProjectorsPageWithLargerType) {
  const auto page = svg_of("pbsn.tdb", "PB,SN", {});
  const auto slide = svg_of("pbsn.tdb", "PB,SN", {"--style", "slide"});
  EXPECT_EQ(svg_reading::number(slide.front(), "width"), 1280.0);
  EXPECT_EQ(svg_reading::number(slide.front(), "height"), 720.0);
  // Type as large on the page: its size in the drawing times the page's
  // pixels per unit of the drawing (the view box).
  const auto tick_pixels = [](const std::vector<xml_check::Element>& svg) {
    std::istringstream box(svg.front().attributes.at("viewBox"));
    double left = 0, top = 0, width = 0;
    box >> left >> top >> width;
    return svg_reading::number(with_class(svg, "tick-t").at(0), "font-size") *
           svg_reading::number(svg.front(), "width") / width;
  };
  EXPECT_GT(tick_pixels(slide), 1.5 * tick_pixels(page));

  // Every picture is laid out on the page its larger type leaves: each
  // frame lies on the page, none runs off its edge.
  for (const std::vector<std::string> question :
       {std::vector<std::string>{"--teach", "450"}, {"--gibbs", "450"}, {"--fractions", "0.3"}, {"--scheil", "0.3"}}) {
    SCOPED_TRACE(question[0]);
    std::vector<std::string> options = {"--style", "slide", "--size", "1280x1400"};
    options.insert(options.end(), question.begin(), question.end());
    const auto svg = svg_of("pbsn.tdb", "PB,SN", options);
    std::istringstream box(svg.front().attributes.at("viewBox"));
    double left = 0, top = 0, width = 0, height = 0;
    box >> left >> top >> width >> height;
    for (const auto& frame : with_class(svg, "frame")) {
      EXPECT_LE(svg_reading::number(frame, "x") + svg_reading::number(frame, "width"), width);
      EXPECT_LE(svg_reading::number(frame, "y") + svg_reading::number(frame, "height"), height);
    }
  }

  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  const Case cases[] = {
      {{"--style", "poster"}, "--style takes slide or page, not \"poster\""},
      {{"--font-scale", "9"}, "--font-scale takes a factor from 0.5 to 4, not \"9\""},
      {{"--trange", "500:400"}, "--trange takes LO:HI, two temperatures with LO below HI"},
      {{"--xrange", "0.6:0.2"}, "--xrange takes LO:HI, two compositions with LO below HI"},
      {{"--xrange", "0:2"}, "--xrange: compositions run from 0 to 1 (mole fraction)"},
      {{"--wt", "--xrange", "-1:50"}, "--xrange: compositions run from 0 to 100 wt%"},
      {{"--xrange", "0.5:0.5001"}, "--xrange: a window narrower than a thousandth of the axis shows nothing"},
      {{"--label", "=x"}, "--label: \"=x\" is not PHASE=TEXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> arguments = {"map.json"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const e2e::PlotRun plot = e2e::run_plot(arguments, {{"map.json", database_map("pbsn.tdb", "PB,SN")}});
    EXPECT_EQ(plot.run.status, 2);
    EXPECT_EQ(plot.run.err, "phasediagram-plot: " + c.message + "\nTry 'phasediagram-plot --help'.\n");
    EXPECT_FALSE(plot.picture.has_value());
  }
}

}  // namespace
