// The pictures that answer questions about a map, read back from the SVG: the
// Gibbs curves with their tangents where the envelope puts them, the teaching
// figure's isotherm and dropped lines on the diagram's boundaries, and the
// paths of one alloy against temperature.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_mapping.h"
#include "plot/question_pictures.h"
#include "svg_reading.h"

namespace {

using svg_reading::number;
using svg_reading::with_class;

// The lead–tin example: a liquid, (Pb) and (Sn) with a eutectic near 454 K.
equilibrium::PhaseMap lead_tin() {
  const auto phase = [](const char* name, equilibrium::Linear GA, equilibrium::Linear GB, double L1) {
    equilibrium::Phase p;
    p.name = name;
    p.GA = GA;
    p.GB = GB;
    p.L[0] = {L1, 0};
    return p;
  };
  equilibrium::System system;
  system.phases = {phase("L", {0, 0}, {0, 0}, 5000), phase("Pb", {-4770, 7.9419}, {-3030, 13.9186}, 1000),
                   phase("Sn", {-2770, 7.9419}, {-7030, 13.9186}, 12000)};
  system.phases[0].liquid = true;
  system.TLOW = 400;
  system.THIGH = 610;
  return equilibrium::compute_map(system, {400, 610, 1});
}

std::vector<xml_check::Element> svg_of(plot::QuestionKind kind, const std::string& value, bool celsius = false) {
  plot::PlotOptions options;
  options.axes.component_a = "Pb";
  options.axes.component_b = "Sn";
  options.axes.celsius = celsius;
  if (kind == plot::QuestionKind::Teach) options.page = plot::kTeachPage;
  return xml_check::read_elements(
      plot::render_question({kind, "--q", value}, lead_tin(), options, false, plot::PictureFormat::Svg));
}

std::string three_decimals(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", x);
  return text;
}

TEST(GibbsPicture, TangentsTouchWhereTheEnvelopeSaysAndEveryCurveIsNamed) {
  const equilibrium::PhaseMap map = lead_tin();
  equilibrium::EnvelopeSolver solver(map.system);
  const equilibrium::Envelope envelope = solver.at(473.15);
  ASSERT_EQ(envelope.tielines.size(), 2u);  // (Pb) + L and L + (Sn)

  const auto svg = svg_of(plot::QuestionKind::Gibbs, "473.15");
  EXPECT_EQ(svg_reading::texts(with_class(svg, "title")), std::vector<std::string>{"Gibbs energies at 473.15 K"});
  const auto names = svg_reading::texts(with_class(svg, "curve-label"));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"L", "Pb", "Sn"}));
  // The energy axis says it shows G less the line between the pure components.
  EXPECT_EQ(svg_reading::texts(with_class(svg, "axis-title"))[1],
            "G \xE2\x88\x92 ((1\xE2\x88\x92x)\xC2\xB7G\xC2\xB0" "A + x\xC2\xB7G\xC2\xB0" "B), J/mol");
  EXPECT_EQ(svg_reading::texts(with_class(svg, "reference-note")),
            std::vector<std::string>{"at 473.15 K; G\xC2\xB0" "A: pure Pb as Pb, G\xC2\xB0" "B: pure Sn as Sn"});

  const svg_reading::LabelledAxis across = svg_reading::axis_of(svg, "tick-x", "x");
  const auto points = with_class(svg, "tangent-point");
  const auto labels = svg_reading::texts(with_class(svg, "tangent-x"));
  ASSERT_EQ(points.size(), 4u);
  std::vector<double> touching;
  for (const auto& t : envelope.tielines) touching.insert(touching.end(), {t.x_a, t.x_b});
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(number(points[k], "cx"), across.position(touching[k]), 0.01);
    EXPECT_EQ(labels[k], three_decimals(touching[k]));
  }
  // The stable curve of the liquid is heavy between its two touching points;
  // so each tangent ends on curves drawn heavy on both sides.
  EXPECT_FALSE(with_class(svg, "gibbs-stable").empty());
  EXPECT_FALSE(with_class(svg, "gibbs-metastable").empty());
  // Each tangent is straight and passes through its two touching points.
  const auto tangents = with_class(svg, "tangent");
  ASSERT_EQ(tangents.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const auto line = svg_reading::polygon(tangents[k]);
    ASSERT_GE(line.size(), 4u);
    const auto& a = points[2 * k];
    const auto& b = points[2 * k + 1];
    for (const auto& p : line) {
      const double on_line = number(a, "cy") + (p.x - number(a, "cx")) * (number(b, "cy") - number(a, "cy")) /
                                                   (number(b, "cx") - number(a, "cx"));
      EXPECT_NEAR(p.y, on_line, 0.02);
    }
  }
}

TEST(TeachPicture, TheIsothermStandsAtTAndTheDroppedLinesMeetItAtTheBoundaries) {
  for (const bool celsius : {false, true}) {
    SCOPED_TRACE(celsius ? "°C" : "K");
    const auto svg = svg_of(plot::QuestionKind::Teach, celsius ? "200" : "473.15", celsius);
    const svg_reading::LabelledAxis up = svg_reading::axis_of(svg, "tick-t", "y");
    const auto isotherm = with_class(svg, "isotherm");
    ASSERT_EQ(isotherm.size(), 1u);
    EXPECT_NEAR(number(isotherm[0], "y1"), up.position(celsius ? 200.0 : 473.15), 0.01);
    EXPECT_EQ(svg_reading::texts(with_class(svg, "isotherm-label")),
              std::vector<std::string>{celsius ? "T = 200.00 \xC2\xB0" "C" : "T = 473.15 K"});

    // Every dropped line runs from a touching point straight up to the
    // isotherm, where it meets a boundary line of the diagram.
    const auto drops = with_class(svg, "drop-line");
    const auto points = with_class(svg, "tangent-point");
    ASSERT_EQ(drops.size(), 4u);
    ASSERT_EQ(points.size(), 4u);
    const equilibrium::PhaseMap map = lead_tin();
    const auto boundary_crossings = [&] {
      std::vector<double> xs;
      for (const auto& line : with_class(svg, "boundary")) {
        const std::vector<svg_reading::Point> p = svg_reading::polygon({line.name, {{"points", line.attributes.at("points")}}, ""});
        for (std::size_t k = 0; k + 1 < p.size(); ++k) {
          const double y = number(isotherm[0], "y1");
          if ((p[k].y - y) * (p[k + 1].y - y) <= 0 && p[k].y != p[k + 1].y)
            xs.push_back(p[k].x + (y - p[k].y) * (p[k + 1].x - p[k].x) / (p[k + 1].y - p[k].y));
        }
      }
      return xs;
    }();
    for (std::size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(number(drops[k], "x1"), number(points[k], "cx"));
      EXPECT_EQ(number(drops[k], "x1"), number(drops[k], "x2"));
      EXPECT_EQ(number(drops[k], "y2"), number(isotherm[0], "y1"));
      const double x = number(drops[k], "x2");
      // The boundaries are polylines through the grid's 1 K rows: within a
      // pixel of the exact touching composition.
      EXPECT_TRUE(std::any_of(boundary_crossings.begin(), boundary_crossings.end(),
                              [&](double b) { return std::fabs(b - x) < 1.0; }))
          << x;
    }
  }
}

TEST(PathPictures, ScheilEndsAtTheEutecticBesideTheEquilibriumSolid) {
  const auto svg = svg_of(plot::QuestionKind::Scheil, "0.1");
  EXPECT_EQ(svg_reading::texts(with_class(svg, "title")),
            std::vector<std::string>{"Solidification of the alloy of 0.1 mole fraction Sn"});
  EXPECT_EQ(svg_reading::texts(with_class(svg, "legend-entry")),
            (std::vector<std::string>{"Scheil\xE2\x80\x93Gulliver", "equilibrium"}));
  const svg_reading::LabelledAxis across = svg_reading::axis_of(svg, "tick-x", "x");
  const svg_reading::LabelledAxis up = svg_reading::axis_of(svg, "tick-y", "y");
  const auto scheil = svg_reading::polygon(with_class(svg, "scheil").at(0));
  const double eutectic = lead_tin().invariants.front().T;
  EXPECT_NEAR(scheil.back().x, across.position(eutectic), 0.01);
  EXPECT_NEAR(scheil.back().y, up.position(1.0), 0.01);
  // Equilibrium freezes this alloy into (Pb) alone above the eutectic.
  const auto equilibrium = svg_reading::polygon(with_class(svg, "equilibrium-solid").at(0));
  const auto at_eutectic = std::find_if(equilibrium.begin(), equilibrium.end(),
                                        [&](const auto& p) { return p.x >= across.position(eutectic + 1); });
  EXPECT_NEAR(at_eutectic->y, up.position(1.0), 0.01);
}

TEST(PathPictures, FractionsNameEachPhaseAndStepAtTheEutectic) {
  const auto svg = svg_of(plot::QuestionKind::Fractions, "0.4");
  EXPECT_EQ(svg_reading::texts(with_class(svg, "curve-label")), (std::vector<std::string>{"L", "Pb", "Sn"}));
  const svg_reading::LabelledAxis across = svg_reading::axis_of(svg, "tick-x", "x");
  const svg_reading::LabelledAxis up = svg_reading::axis_of(svg, "tick-y", "y");
  const double eutectic = lead_tin().invariants.front().T;
  // (Sn) appears at the eutectic: 0 just above it, its lever-rule amount just below.
  const auto tin = svg_reading::polygon(with_class(svg, "phase-amount").at(2));
  const auto step = std::find_if(tin.begin(), tin.end(), [&](const auto& p) { return p.x > across.position(eutectic) - 0.01; });
  ASSERT_NE(step, tin.end());
  EXPECT_NEAR(step->y, up.position(0.149), 0.5);
  EXPECT_NEAR((step + 1)->y, up.position(0.0), 0.01);
  EXPECT_NEAR(step->x, (step + 1)->x, 0.01);
}

}  // namespace
