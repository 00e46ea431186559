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

#include "equilibrium/binary_selection.h"
#include "equilibrium/database_system.h"
#include "equilibrium/lower_envelope.h"
#include "map_files/map_json.h"
#include "equilibrium/phase_mapping.h"
#include "plot/database_phases.h"
#include "plot/input_document.h"
#include "plot/question_pictures.h"
#include "tdb/tdb_reader.h"
#include "source_file.h"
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

std::vector<xml_check::Element> svg_of(plot::QuestionKind kind, const std::string& value, bool celsius = false,
                                       bool weight_percent = false) {
  plot::PlotOptions options;
  options.axes.component_a = "Pb";
  options.axes.component_b = "Sn";
  options.axes.celsius = celsius;
  options.axes.weight_percent = weight_percent;
  options.axes.mass_A = 207.2;
  options.axes.mass_B = 118.71;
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
            "G \xE2\x88\x92 ((1\xE2\x88\x92x)\xC2\xB7G\xC2\xB0"
            "A + x\xC2\xB7G\xC2\xB0"
            "B), J/mol");
  EXPECT_EQ(svg_reading::texts(with_class(svg, "reference-note")),
            std::vector<std::string>{"at 473.15 K; G\xC2\xB0"
                                     "A: pure Pb as Pb, G\xC2\xB0"
                                     "B: pure Sn as Sn"});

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

// A database's map, as its JSON carries it: an ideal liquid and a compound AB
// of -6000 J/mol of atoms at x = 0.5, whose tangents touch the liquid where
// x·(1 − x) = exp(−12000/RT).
equilibrium::PhaseMap ideal_and_compound_as_read() {
  const std::string text = test_support::source_file("tests/fixtures/ideal_and_compound.tdb");
  equilibrium::PhaseMap map = equilibrium::compute_map(
      equilibrium::database_system(equilibrium::select_binary(tdb::read_tdb(text), "A", "B")), {500, 700, 10});
  map.elements = {"A", "B"};
  map.masses = {10, 20};
  map.database = text;
  return map_files::map_from_json(map_files::to_json(map));
}

TEST(GibbsPicture, ADatabasesPhasesAreFormedAgainFromTheDatabaseItsMapCarries) {
  equilibrium::PhaseMap map = ideal_and_compound_as_read();
  plot::restore_database_phases(map, "m.json");
  plot::PlotOptions options;
  const auto svg = xml_check::read_elements(plot::render_question({plot::QuestionKind::Gibbs, "--gibbs", "600"}, map,
                                                                  options, false, plot::PictureFormat::Svg));
  const auto names = svg_reading::texts(with_class(svg, "curve-label"));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"LIQUID", "AB"}));
  // The compound is a dot at its point, on the envelope; the pure liquids are
  // the references, so its energy is drawn as it is.
  const svg_reading::LabelledAxis across = svg_reading::axis_of(svg, "tick-x", "x");
  const svg_reading::LabelledAxis up = svg_reading::axis_of(svg, "tick-y", "y");
  const auto compound = with_class(svg, "gibbs-compound-stable");
  ASSERT_EQ(compound.size(), 1u);
  EXPECT_NEAR(number(compound[0], "cx"), across.position(0.5), 0.01);
  EXPECT_NEAR(number(compound[0], "cy"), up.position(-6000.0), 0.01);
  const double x_liquid = 0.5 * (1.0 - std::sqrt(1.0 - 4.0 * std::exp(-12000.0 / (8.31451 * 600.0))));
  EXPECT_EQ(svg_reading::texts(with_class(svg, "tangent-x")),
            (std::vector<std::string>{three_decimals(x_liquid), "0.500", "0.500", three_decimals(1.0 - x_liquid)}));

  // A map that names a database's phases but does not carry it cannot be drawn.
  equilibrium::PhaseMap bare = ideal_and_compound_as_read();
  bare.database.clear();
  try {
    plot::restore_database_phases(bare, "m.json");
    ADD_FAILURE() << "restored without a database";
  } catch (const cli::InputError& error) {
    EXPECT_STREQ(error.what(),
                 "m.json: the map names a database's phases but does not carry the database; map it again");
  }
}

TEST(GibbsPicture, InWeightPercentTheEnergyOfAGramKeepsTangentsStraightAndOnTheBoundaries) {
  // G per gram against the mass fraction: each tangent a straight line
  // through its touching points, which lie on their curves at the tie-line's
  // weight percents and, dropped to the isotherm, on the diagram's boundaries.
  const equilibrium::PhaseMap map = lead_tin();
  equilibrium::EnvelopeSolver solver(map.system);
  const equilibrium::Envelope envelope = solver.at(473.15);
  const auto svg = svg_of(plot::QuestionKind::Teach, "473.15", false, true);
  EXPECT_EQ(svg_reading::texts(with_class(svg, "axis-title")).back(),
            "g \xE2\x88\x92 ((1\xE2\x88\x92w)\xC2\xB7g\xC2\xB0"
            "A + w\xC2\xB7g\xC2\xB0"
            "B), J/g");
  const auto points = with_class(svg, "tangent-point");
  const auto tangents = with_class(svg, "tangent");
  ASSERT_EQ(points.size(), 4u);
  ASSERT_EQ(tangents.size(), 2u);
  std::vector<double> touching;
  for (const auto& t : envelope.tielines) touching.insert(touching.end(), {t.x_a, t.x_b});
  plot::AxisOptions axes;
  axes.weight_percent = true;
  axes.mass_A = 207.2;
  axes.mass_B = 118.71;
  const auto ticks = with_class(svg, "tick-x");
  // The lower panel's axis: its labels follow the diagram's.
  const svg_reading::LabelledAxis across{std::stod(ticks[ticks.size() / 2].text),
                                         svg_reading::number(ticks[ticks.size() / 2], "x"),
                                         std::stod(ticks.back().text), svg_reading::number(ticks.back(), "x")};
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const auto& a = points[2 * k];
    const auto& b = points[2 * k + 1];
    EXPECT_NEAR(number(a, "cx"), across.position(plot::shown_composition(axes, touching[2 * k])), 0.01);
    EXPECT_NEAR(number(b, "cx"), across.position(plot::shown_composition(axes, touching[2 * k + 1])), 0.01);
    for (const auto& p : svg_reading::polygon(tangents[k])) {
      const double on_line = number(a, "cy") + (p.x - number(a, "cx")) * (number(b, "cy") - number(a, "cy")) /
                                                   (number(b, "cx") - number(a, "cx"));
      EXPECT_NEAR(p.y, on_line, 0.02);
    }
  }
  // Each touching point lies on its phase's curve: within a pixel of one of
  // its segments.
  const auto distance = [](svg_reading::Point p, svg_reading::Point a, svg_reading::Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
  };
  for (const auto& point : points) {
    const svg_reading::Point at{number(point, "cx"), number(point, "cy")};
    bool on_curve = false;
    for (const char* kind : {"gibbs-stable", "gibbs-metastable"})
      for (const auto& curve : with_class(svg, kind)) {
        const auto p = svg_reading::polygon(curve);
        for (std::size_t k = 0; k + 1 < p.size(); ++k) on_curve = on_curve || distance(at, p[k], p[k + 1]) < 1.0;
      }
    EXPECT_TRUE(on_curve) << at.x;
  }
  // Dropped to the isotherm, they meet the diagram's boundaries.
  const auto isotherm = with_class(svg, "isotherm");
  ASSERT_EQ(isotherm.size(), 1u);
  const double y = number(isotherm[0], "y1");
  std::vector<double> crossings;
  for (const auto& line : with_class(svg, "boundary")) {
    const auto p = svg_reading::polygon({line.name, {{"points", line.attributes.at("points")}}, ""});
    for (std::size_t k = 0; k + 1 < p.size(); ++k)
      if ((p[k].y - y) * (p[k + 1].y - y) <= 0 && p[k].y != p[k + 1].y)
        crossings.push_back(p[k].x + (y - p[k].y) * (p[k + 1].x - p[k].x) / (p[k + 1].y - p[k].y));
  }
  for (const auto& drop : with_class(svg, "drop-line"))
    EXPECT_TRUE(std::any_of(crossings.begin(), crossings.end(), [&](double c) {
      return std::fabs(c - number(drop, "x2")) < 1.0;
    })) << number(drop, "x2");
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
              std::vector<std::string>{celsius ? "T = 200.00 \xC2\xB0"
                                                 "C"
                                               : "T = 473.15 K"});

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
        const std::vector<svg_reading::Point> p =
            svg_reading::polygon({line.name, {{"points", line.attributes.at("points")}}, ""});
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
      EXPECT_TRUE(std::any_of(boundary_crossings.begin(), boundary_crossings.end(), [&](double b) {
        return std::fabs(b - x) < 1.0;
      })) << x;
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
  const auto step =
      std::find_if(tin.begin(), tin.end(), [&](const auto& p) { return p.x > across.position(eutectic) - 0.01; });
  ASSERT_NE(step, tin.end());
  EXPECT_NEAR(step->y, up.position(0.149), 0.5);
  EXPECT_NEAR((step + 1)->y, up.position(0.0), 0.01);
  EXPECT_NEAR(step->x, (step + 1)->x, 0.01);
}

}  // namespace
