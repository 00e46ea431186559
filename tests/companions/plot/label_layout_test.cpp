// The labels of a drawn map as a textbook prints them, judged by the layout
// checker (layout_check.h): on every example as phasediagram-map maps it, in
// both sets of units, cropped, under an isotherm, and on crowded systems made
// up for the purpose.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "map_files/map_json.h"
#include "equilibrium/phase_mapping.h"
#include "layout_check.h"
#include "plot/gibbs_picture.h"
#include "plot/map_diagram.h"
#include "plot/map_window.h"
#include "plot/question_pictures.h"
#include "program_run.h"

namespace {

using svg_reading::with_class;

struct Units {
  const char* name;
  bool converted;  // °C and wt%
};
constexpr Units kUnits[] = {{"K and mole fraction", false}, {"°C and wt%", true}};

plot::PlotOptions options_for(bool converted, double mass_a, double mass_b) {
  plot::PlotOptions options;
  if (converted) {
    options.axes.celsius = true;
    options.axes.weight_percent = true;
    options.axes.mass_A = mass_a;
    options.axes.mass_B = mass_b;
  }
  return options;
}

std::vector<std::string> layout_faults(const equilibrium::PhaseMap& map, const plot::PlotOptions& options) {
  const auto svg = xml_check::read_elements(plot::render_map(map, nullptr, options, plot::PictureFormat::Svg));
  const double ma = options.axes.mass_A, mb = options.axes.mass_B;
  layout_check::PageAxes axes{svg_reading::axis_of(svg, "tick-x", "x"), svg_reading::axis_of(svg, "tick-t", "y"),
                              [](double x) { return x; }, [](double T) { return T; }};
  if (options.axes.weight_percent) {
    axes.to_mole_fraction = [=](double w) { return (w / mb) / (w / mb + (100.0 - w) / ma); };
  }
  if (options.axes.celsius) axes.to_kelvin = [](double c) { return c + 273.15; };
  return layout_check::faults(svg, map, axes);
}

void expect_sound_layout(const equilibrium::PhaseMap& map, const plot::PlotOptions& options) {
  for (const std::string& fault : layout_faults(map, options)) ADD_FAILURE() << fault;
}

// A shipped example as phasediagram-map maps it.
equilibrium::PhaseMap example_map(const std::string& file, const std::string& names) {
  e2e::RunOptions run;
  run.executable = PHASEDIAGRAM_MAP_EXE;
  run.arguments = {std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/" + file + ".txt", "--names", names, "--json",
                   "map.json"};
  const e2e::ProgramRun mapped = e2e::run_program("", run);
  if (mapped.status != 0) throw std::runtime_error("the map failed: " + mapped.err);
  return map_files::map_from_json(*e2e::read_file(mapped.folder / "map.json"));
}

TEST(LabelLayout, EveryExampleIsLabelledAsATextbookWould) {
  struct Example {
    const char* file;
    const char* names;
    double mass_a, mass_b;  // g/mol
  };
  const Example examples[] = {
      {"ideal-lens", "L,solid", 60, 40},
      {"cu-ni-lens", "L,fcc", 63.546, 58.693},
      {"pb-sn-eutectic", "L,(Pb),(Sn)", 207.2, 118.71},
      {"ag-pt-peritectic", "L,(Ag),(Pt)", 107.87, 195.08},
      {"gap-in-fcc", "L,fcc", 63.546, 58.693},
      {"intermediate-phase", "L,(A),(B),g", 30, 90},
      {"one-fcc-eutectic", "L,fcc", 107.87, 63.546},
  };
  for (const Example& example : examples) {
    SCOPED_TRACE(example.file);
    const equilibrium::PhaseMap map = example_map(example.file, example.names);
    for (const Units& units : kUnits) {
      SCOPED_TRACE(units.name);
      expect_sound_layout(map, options_for(units.converted, example.mass_a, example.mass_b));
    }
  }
}

// A compound of composition near x0: a phase far above both pure
// components with an interaction so strong that it is stable only close to
// x0, where its energy is `formation` + 10·T J/mol.
equilibrium::Phase compound(const char* name, double x0, double formation) {
  constexpr double kInteraction = 300000.0;
  equilibrium::Phase phase;
  phase.name = name;
  phase.GA = {formation + kInteraction * x0 * x0, 10.0};
  phase.GB = {formation + kInteraction * (1.0 - x0) * (1.0 - x0), 10.0};
  phase.L = {{{-kInteraction, 0.0}, {}, {}}};
  return phase;
}

// A solution whose interaction is L1 + L2·x.
equilibrium::Phase solution(const char* name, equilibrium::Linear GA, equilibrium::Linear GB, double L1,
                            bool liquid = false, double L2 = 0.0) {
  equilibrium::Phase phase;
  phase.name = name;
  phase.GA = GA;
  phase.GB = GB;
  phase.L = {{{L1, 0.0}, {L2, 0.0}, {}}};
  phase.liquid = liquid;
  return phase;
}

TEST(LabelLayout, CrowdedSystemsAreLabelledAsATextbookWould) {
  struct System {
    const char* name;
    std::vector<equilibrium::Phase> phases;
    double from, to;  // K
    bool crowded_leaders = false;
  };
  const System systems[] = {
      // Three compounds crowding the B side, narrow two-phase fields between
      // them, the fcc ends on both sides.
      {"three compounds by B",
       {solution("L", {}, {}, -5000, true), solution("fcc", {-10000, 10}, {-12000, 10}, 20000),
        compound("c1", 0.6, -14000), compound("c2", 0.72, -15000), compound("c3", 0.85, -14500)},
       500,
       1500},
      // Nearly mirrored about x = 0.5: six invariants within 40 K, three of
      // them within 2 K, and fields a few kelvin high.
      {"invariants a kelvin apart",
       {solution("L", {}, {}, -3000, true), solution("fcc", {-11000, 10}, {-11000, 10}, 14000),
        compound("c1", 0.2, -9000), compound("c2", 0.8, -9020), compound("c3", 0.5, -9000)},
       500,
       1300,
       true},
      // A miscibility gap in the B-rich fcc beside a compound, its fields
      // closed by a eutectoid, a eutectic and a peritectic.
      {"a gap beside a compound",
       {solution("L", {}, {}, -3000, true), solution("fcc", {-10000, 10}, {-11000, 10}, 0, false, 45000),
        compound("c1", 0.25, -7600), compound("c2", 0.45, -7800), compound("c3", 0.6, -7400)},
       500,
       1400},
  };
  for (const System& system : systems) {
    SCOPED_TRACE(system.name);
    equilibrium::System described;
    described.phases = system.phases;
    const equilibrium::PhaseMap map = equilibrium::compute_map(described, {system.from, system.to, 1.0});
    for (const Units& units : kUnits) {
      SCOPED_TRACE(units.name);
      for (const std::string& fault : layout_faults(map, options_for(units.converted, 50, 100))) {
        // Six invariants within 40 K on a page of 720x540 leave some keys
        // no leader that crosses one line only and no label: a known limit
        // of the placement, the rest of the layout still held to the rules.
        if (system.crowded_leaders && fault.starts_with("the leader")) continue;
        ADD_FAILURE() << fault;
      }
    }
    // On the smallest page most fields are keyed, and the legend that names
    // them takes columns rather than run off the page.
    plot::PlotOptions small = options_for(false, 0, 0);
    small.page = {320, 240};
    for (const std::string& fault : layout_faults(map, small)) {
      if (fault.starts_with("legend")) ADD_FAILURE() << fault;
    }
  }
}

TEST(LabelLayout, ACroppedMapIsLabelledAsTheWholeOne) {
  // The eutectic's right half, its invariant cut at the window's left end,
  // and a window inside the (Pb) side that holds no invariant's point.
  const equilibrium::PhaseMap map = example_map("pb-sn-eutectic", "L,(Pb),(Sn)");
  struct Case {
    double low, high;  // mole fraction
  };
  for (const Case c : {Case{0.45, 0.95}, Case{0.0, 0.3}}) {
    SCOPED_TRACE(c.low);
    for (const Units& units : kUnits) {
      SCOPED_TRACE(units.name);
      plot::PlotOptions options = options_for(units.converted, 207.2, 118.71);
      options.axes.window = plot::CompositionWindow{options.axes.composition(c.low), options.axes.composition(c.high)};
      expect_sound_layout(plot::cropped_compositions(map, c.low, c.high), options);
    }
  }
}

// The boxes of every label of a drawn map, by their text.
std::vector<std::pair<std::string, layout_check::Box>> label_boxes(const std::vector<xml_check::Element>& svg) {
  const plot::TextMeasure measure;
  std::vector<std::pair<std::string, layout_check::Box>> boxes;
  for (const char* kind : {"field-label", "field-key", "leader-label", "invariant-label"})
    for (const auto& label : with_class(svg, kind))
      boxes.emplace_back(label.text, layout_check::text_box(measure, label));
  return boxes;
}

TEST(LabelLayout, TheIsothermAndItsCaptionKeepClearOfEveryLabel) {
  struct Case {
    const char* file;
    const char* names;
    double T;  // K
  };
  // Through the middle of a field's name as it stood without the isotherm,
  // on an invariant and its label, and near the frame's top and foot.
  const Case cases[] = {
      {"cu-ni-lens", "L,fcc", 1500},          {"cu-ni-lens", "L,fcc", 1700},
      {"cu-ni-lens", "L,fcc", 1360},          {"pb-sn-eutectic", "L,(Pb),(Sn)", 454},
      {"pb-sn-eutectic", "L,(Pb),(Sn)", 500}, {"intermediate-phase", "L,(A),(B),g", 900},
      {"gap-in-fcc", "L,fcc", 1000},          {"ag-pt-peritectic", "L,(Ag),(Pt)", 1500},
  };
  const plot::TextMeasure measure;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.T) + " K");
    const equilibrium::PhaseMap map = example_map(c.file, c.names);
    plot::PlotOptions options;
    options.page = plot::kTeachPage;
    const auto svg = xml_check::read_elements(plot::render_teach(map, c.T, options, plot::PictureFormat::Svg));
    const auto captions = with_class(svg, "isotherm-label");
    ASSERT_EQ(captions.size(), 1u);
    const layout_check::Box caption = layout_check::text_box(measure, captions[0]);
    const auto isotherm = layout_check::segments(with_class(svg, "isotherm").at(0)).at(0);
    const auto frame = with_class(svg, "frame").at(0);
    EXPECT_GE(caption.left, svg_reading::number(frame, "x"));
    EXPECT_LE(caption.right, svg_reading::number(frame, "x") + svg_reading::number(frame, "width"));
    EXPECT_FALSE(layout_check::segment_meets_box(isotherm.first, isotherm.second, caption)) << "the caption";
    for (const auto& [text, box] : label_boxes(svg)) {
      EXPECT_FALSE(layout_check::overlap(caption, box)) << "the caption overlaps \"" << text << "\"";
      EXPECT_FALSE(layout_check::segment_meets_box(isotherm.first, isotherm.second, box))
          << "the isotherm runs through \"" << text << "\"";
    }
  }
}

// Real assessed systems, crowded with compounds, invariants a kelvin apart
// and narrow fields: maps of binaries of the public databases beside the
// project (tests/fixtures/real-maps/make-maps.sh), kept without the
// database's text, which the layout does not read.
TEST(LabelLayout, RealDatabasesAreLabelledAsATextbookWould) {
  const std::filesystem::path folder = std::filesystem::path(PHASEDIAGRAM_SOURCE_DIR) / "tests/fixtures/real-maps";
  const char* const maps[] = {
      "pbsn-pb-sn",    "alzn_mey-al-zn", "cumg-cu-mg",        "COST507-al-mg",         "cumg_parameters-cu-mg",
      "COST507-al-si", "COST507-cu-sn",  "crtiv_ghosh-cr-ti", "alni_dupin_2001-al-ni",
  };
  for (const char* name : maps) {
    SCOPED_TRACE(name);
    const auto json = e2e::read_file(folder / (std::string(name) + ".json"));
    ASSERT_TRUE(json);
    const equilibrium::PhaseMap map = map_files::map_from_json(*json);
    for (const Units& units : kUnits) {
      if (units.converted && !(map.masses[0] > 0.0 && map.masses[1] > 0.0)) continue;  // no wt% without masses
      SCOPED_TRACE(units.name);
      expect_sound_layout(map, options_for(units.converted, map.masses[0], map.masses[1]));
    }
  }
}

}  // namespace
