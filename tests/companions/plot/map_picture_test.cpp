// A phase map drawn as a person reads it: every field named inside itself or
// in the legend, invariants where their temperatures are, axes in the units
// asked for, the program's rows over the map coloured by the check, the same
// bytes on every run, and the colours of a PNG where the fields are.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "map_files/map_json.h"
#include "plot/map_diagram.h"
#include "plot/map_fields.h"
#include "plot/text_measure.h"
#include "layout_check.h"
#include "source_file.h"
#include "svg_reading.h"

namespace {

using svg_reading::with_class;

std::string fixture(const std::string& name) { return test_support::source_file("tests/fixtures/" + name); }

equilibrium::PhaseMap fixture_map(const std::string& name) { return map_files::map_from_json(fixture(name)); }

plot::PlotOptions lead_tin(bool celsius_and_weight) {
  plot::PlotOptions options;
  options.axes.component_a = "Pb";
  options.axes.component_b = "Sn";
  if (celsius_and_weight) {
    options.axes.celsius = true;
    options.axes.weight_percent = true;
    options.axes.mass_A = 207.2;
    options.axes.mass_B = 118.71;
  }
  return options;
}

std::vector<xml_check::Element> svg_of(const equilibrium::PhaseMap& map, const plot::PlotOptions& options,
                                       const std::vector<results::ResultRow>* rows = nullptr) {
  return xml_check::read_elements(plot::render_map(map, rows, options, plot::PictureFormat::Svg));
}

// Every field polygon's name is a label whose whole box lies inside that
// polygon, or a label with a leader line from inside it, or a legend entry.
void expect_every_field_named(const std::vector<xml_check::Element>& svg) {
  const plot::TextMeasure measure;
  std::vector<xml_check::Element> fields = with_class(svg, "two-phase-field");
  const auto single = with_class(svg, "single-phase-field");
  fields.insert(fields.end(), single.begin(), single.end());
  ASSERT_FALSE(fields.empty());
  const std::vector<std::string> legend = svg_reading::texts(with_class(svg, "legend-entry"));
  for (const auto& field : fields) {
    const std::string name = field.attributes.at("data-name");
    SCOPED_TRACE(name);
    const bool in_legend = std::any_of(legend.begin(), legend.end(), [&](const std::string& entry) {
      return entry == name || entry.ends_with("  " + name);
    });
    if (in_legend) continue;
    const std::vector<svg_reading::Point> outline = svg_reading::polygon(field);
    bool found = false;
    for (const auto& label : with_class(svg, "field-label")) {
      if (label.text != name) continue;
      const plot::TextBox box = measure.measure(name, svg_reading::number(label, "font-size"));
      const double x = svg_reading::number(label, "x");
      const double y = svg_reading::number(label, "y");
      const svg_reading::Point corners[] = {{x - box.width / 2, y - box.ascent},
                                            {x + box.width / 2, y - box.ascent},
                                            {x - box.width / 2, y + box.descent},
                                            {x + box.width / 2, y + box.descent}};
      found = found || std::all_of(std::begin(corners), std::end(corners),
                                   [&](svg_reading::Point p) { return svg_reading::inside(outline, p); });
    }
    // Or a label beside the field whose leader line starts inside it.
    const auto leaders = with_class(svg, "leader");
    const auto leader_labels = with_class(svg, "leader-label");
    ASSERT_EQ(leaders.size(), leader_labels.size());
    for (std::size_t k = 0; k < leaders.size(); ++k) {
      found = found ||
              (leader_labels[k].text == name && svg_reading::inside(outline, {svg_reading::number(leaders[k], "x1"),
                                                                              svg_reading::number(leaders[k], "y1")}));
    }
    EXPECT_TRUE(found) << "no label inside the field, no leader into it and no legend entry";
  }
}

TEST(MapPicture, EveryFieldIsNamedInsideItselfOrInTheLegend) {
  const char* fixtures[] = {"eutectic.json", "ideal-lens.json"};
  for (const char* name : fixtures) {
    SCOPED_TRACE(name);
    for (const bool converted : {false, true}) {
      SCOPED_TRACE(converted ? "°C and wt%" : "K and mole fraction");
      expect_every_field_named(svg_of(fixture_map(name), lead_tin(converted)));
    }
  }
  // The eutectic's six fields all have room for their names.
  const auto svg = svg_of(fixture_map("eutectic.json"), lead_tin(false));
  std::vector<std::string> labels = svg_reading::texts(with_class(svg, "field-label"));
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ((std::vector<std::string>{"(A)", "(A) + (B)", "(B)", "L", "L + (A)", "L + (B)"}), labels);
  EXPECT_TRUE(with_class(svg, "legend-entry").empty());
}

// The eutectic fixture: 600 K, (A) at 0.1, L at 0.6, (B) at 0.95.
TEST(MapPicture, AxesAndTheEutecticLineStandWhereTheUnitsSay) {
  struct Case {
    const char* name;
    bool converted;
    std::vector<std::string> ticks_t, ticks_x;
    const char* titles[2];
    const char* eutectic;
    double eutectic_t;  // shown unit
    double left_x, right_x;
    double grid_low, grid_high;  // shown unit: where the frame ends
  };
  const auto wt = [](double x) { return 100 * x * 118.71 / (x * 118.71 + (1 - x) * 207.2); };
  const Case cases[] = {
      {"K and mole fraction",
       false,
       {"400", "500", "600", "700", "800", "900", "1000", "1100"},
       {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"},
       {"Mole fraction of Sn", "Temperature (K)"},
       "eutectic 600.0 K",
       600,
       0.1,
       0.95,
       400,
       1100},
      {"°C and wt%",
       true,
       {"200", "300", "400", "500", "600", "700", "800"},
       {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"},
       {"Weight percent Sn",
        "Temperature (\xC2\xB0"
        "C)"},
       "eutectic 326.9 \xC2\xB0"
       "C",
       326.85,
       wt(0.1),
       wt(0.95),
       126.85,
       826.85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto svg = svg_of(fixture_map("eutectic.json"), lead_tin(c.converted));
    EXPECT_EQ(c.ticks_t, svg_reading::texts(with_class(svg, "tick-t")));
    EXPECT_EQ(c.ticks_x, svg_reading::texts(with_class(svg, "tick-x")));
    EXPECT_EQ((std::vector<std::string>{c.titles[0], c.titles[1]}), svg_reading::texts(with_class(svg, "axis-title")));
    EXPECT_EQ((std::vector<std::string>{"Pb", "Sn"}), svg_reading::texts(with_class(svg, "component")));
    EXPECT_EQ(std::vector<std::string>{c.eutectic}, svg_reading::texts(with_class(svg, "invariant-label")));

    const svg_reading::LabelledAxis across = svg_reading::axis_of(svg, "tick-x", "x");
    const svg_reading::LabelledAxis up = svg_reading::axis_of(svg, "tick-t", "y");
    // The frame spans the map's grid, no more: no band where nothing was
    // computed.
    const xml_check::Element frame = with_class(svg, "frame").at(0);
    EXPECT_NEAR(up.position(c.grid_high), svg_reading::number(frame, "y"), 0.01);
    EXPECT_NEAR(up.position(c.grid_low), svg_reading::number(frame, "y") + svg_reading::number(frame, "height"), 0.01);
    const auto lines = with_class(svg, "invariant");
    ASSERT_EQ(1u, lines.size());
    EXPECT_NEAR(up.position(c.eutectic_t), svg_reading::number(lines[0], "y1"), 0.01);
    EXPECT_NEAR(up.position(c.eutectic_t), svg_reading::number(lines[0], "y2"), 0.01);
    EXPECT_NEAR(across.position(c.left_x), svg_reading::number(lines[0], "x1"), 0.01);
    EXPECT_NEAR(across.position(c.right_x), svg_reading::number(lines[0], "x2"), 0.01);
  }
}

TEST(MapPicture, ProgramRowsOverTheMapAreColouredByTheCheck) {
  const equilibrium::PhaseMap map = fixture_map("ideal-lens.json");
  // At 1100 K the lens's own tie-line (the closed form, to 7 digits); at
  // 1150 K a pair that is no common tangent of the two phases.
  const std::vector<results::ResultRow> rows = {{1100, {0.4726911, 0.5273089}}, {1150, {0.3, 0.9}}};
  const auto svg = svg_of(map, plot::PlotOptions{}, &rows);
  const svg_reading::LabelledAxis across = svg_reading::axis_of(svg, "tick-x", "x");
  const auto stable = with_class(svg, "row-tie");
  const auto flagged = with_class(svg, "row-tie-flagged");
  ASSERT_EQ(1u, stable.size());
  ASSERT_EQ(1u, flagged.size());
  EXPECT_NEAR(across.position(0.4726911), svg_reading::number(stable[0], "x1"), 0.01);
  EXPECT_NEAR(across.position(0.3), svg_reading::number(flagged[0], "x1"), 0.01);
  EXPECT_NE(stable[0].attributes.at("stroke"), flagged[0].attributes.at("stroke"));
  const auto summary = svg_reading::texts(with_class(svg, "check-summary"));
  ASSERT_EQ(1u, summary.size());
  EXPECT_TRUE(summary[0].starts_with("Check of 2 rows: tie-lines 1 stable, ")) << summary[0];
  const auto legend = svg_reading::texts(with_class(svg, "legend-entry"));
  EXPECT_NE(legend.end(), std::find(legend.begin(), legend.end(), "metastable or out of place"));
}

TEST(MapPicture, TheSameMapGivesTheSameBytesInEveryFormat) {
  const equilibrium::PhaseMap map = fixture_map("eutectic.json");
  for (const auto format : {plot::PictureFormat::Svg, plot::PictureFormat::Png, plot::PictureFormat::Pdf}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::string first = plot::render_map(map, nullptr, lead_tin(true), format);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, plot::render_map(map, nullptr, lead_tin(true), format));
  }
}

// A larger page draws the same diagram larger, text and lines with it: the
// SVG's drawing is the same, in a viewBox that its page enlarges.
TEST(MapPicture, TextAndLinesGrowWithThePage) {
  const equilibrium::PhaseMap map = fixture_map("eutectic.json");
  const auto drawing = [&](double width, double height) {
    plot::PlotOptions options = lead_tin(false);
    options.page = {width, height};
    return plot::render_map(map, nullptr, options, plot::PictureFormat::Svg);
  };
  const auto body = [](const std::string& svg) { return svg.substr(svg.find("<title>")); };
  struct Case {
    double width, height;
    const char* view_box;
  };
  const Case cases[] = {
      {720, 540, "0 0 720.00 540.00"},
      {1440, 1080, "0 0 720.00 540.00"},   // twice as large
      {2880, 1080, "0 0 1440.00 540.00"},  // twice as high: the wider page is wider still
      {320, 240, "0 0 426.67 320.00"},     // shrunk to 3/4, no further
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view_box);
    const std::string svg = drawing(c.width, c.height);
    const xml_check::Element root = xml_check::read_elements(svg).at(0);
    EXPECT_EQ(c.view_box, root.attributes.at("viewBox"));
    EXPECT_EQ(c.width, svg_reading::number(root, "width"));
  }
  EXPECT_EQ(body(drawing(720, 540)), body(drawing(1440, 1080)));
}

// Text too long for the page is shortened with an ellipsis, whole on the
// page and clear of its neighbours, never cut off at the page's edge.
TEST(MapPicture, OverlongTitleAndNamesAreShortenedToFitThePage) {
  plot::PlotOptions options;
  options.title = std::string(60, 'T') + " of a very long title";
  options.axes.component_a = "Aluminium-Magnesium-Silicon master alloy";
  options.axes.component_b = "Zinc-Copper-Titanium-Beryllium-\xCE\xB3 sheet";
  const plot::TextMeasure measure;
  for (const double width : {720.0, 320.0}) {
    SCOPED_TRACE(width);
    options.page = {width, 540};
    const auto svg = svg_of(fixture_map("eutectic.json"), options);
    double page_width = 0;
    std::istringstream(svg.at(0).attributes.at("viewBox")) >> page_width >> page_width >> page_width;
    std::vector<layout_check::Box> names;
    for (const char* role : {"title", "component", "axis-title"}) {
      for (const auto& text : with_class(svg, role)) {
        if (text.attributes.contains("transform")) continue;  // the temperature axis's title, turned
        SCOPED_TRACE(text.text);
        if (std::string(role) != "axis-title") {
          EXPECT_TRUE(text.text.ends_with("\xE2\x80\xA6")) << "not shortened";
        }
        const layout_check::Box box = layout_check::text_box(measure, text);
        EXPECT_GE(box.left, 0.0);
        EXPECT_LE(box.right, page_width);
        if (std::string(role) == "component") names.push_back(box);
      }
    }
    ASSERT_EQ(2u, names.size());
    EXPECT_LT(names[0].right, names[1].left);
  }
}

struct PngReader {
  const std::string& bytes;
  std::size_t at = 0;
  static cairo_status_t read(void* closure, unsigned char* data, unsigned int length) {
    auto* self = static_cast<PngReader*>(closure);
    if (self->at + length > self->bytes.size()) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(self->bytes.data() + self->at, length, data);
    self->at += length;
    return CAIRO_STATUS_SUCCESS;
  }
};

TEST(MapPicture, PngShowsEachFieldInItsColourWhereTheFieldIs) {
  const equilibrium::PhaseMap map = fixture_map("eutectic.json");
  const plot::PlotOptions options = lead_tin(false);
  const std::string png = plot::render_map(map, nullptr, options, plot::PictureFormat::Png);
  PngReader reader{png};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(PngReader::read, &reader);
  ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(image));
  EXPECT_EQ(720, cairo_image_surface_get_width(image));
  EXPECT_EQ(540, cairo_image_surface_get_height(image));

  // Where the fields are, as the SVG of the same drawing says.
  const auto svg = svg_of(map, options);
  const svg_reading::LabelledAxis across = svg_reading::axis_of(svg, "tick-x", "x");
  const svg_reading::LabelledAxis up = svg_reading::axis_of(svg, "tick-t", "y");
  // The colour of each field as the SVG fills it (white for a single-phase
  // field), looked for in the PNG inside the field.
  const auto colour_of = [&](const std::string& field) -> std::array<unsigned, 3> {
    for (const auto& polygon : with_class(svg, "two-phase-field")) {
      if (polygon.attributes.at("data-name") != field) continue;
      const unsigned rgb = static_cast<unsigned>(std::stoul(polygon.attributes.at("fill").substr(1), nullptr, 16));
      return {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    }
    return {255, 255, 255};
  };
  struct Spot {
    const char* field;
    double x, T;
  };
  const Spot spots[] = {{"L", 0.55, 1050}, {"L + (A)", 0.25, 680}, {"L + (B)", 0.85, 720}, {"(A) + (B)", 0.35, 450}};
  std::set<std::array<unsigned, 3>> colours;
  for (const Spot& s : spots) colours.insert(colour_of(s.field));
  EXPECT_EQ(std::size(spots), colours.size()) << "two fields share a colour";
  cairo_surface_flush(image);
  const unsigned char* pixels = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.field);
    // Most of a short column of pixels: a tie-line may cross one of them.
    const int x = static_cast<int>(std::lround(across.position(s.x)));
    const int y = static_cast<int>(std::lround(up.position(s.T)));
    const std::array<unsigned, 3> colour = colour_of(s.field);
    int matching = 0;
    for (int dy = -3; dy <= 3; ++dy) {
      const auto* pixel = reinterpret_cast<const std::uint32_t*>(pixels + (y + dy) * stride) + x;
      const unsigned shown[3] = {(*pixel >> 16) & 0xFF, (*pixel >> 8) & 0xFF, *pixel & 0xFF};
      bool same = true;
      for (int k = 0; k < 3; ++k) same = same && (shown[k] + 1 >= colour[k] && shown[k] <= colour[k] + 1);
      if (same) ++matching;
    }
    EXPECT_GE(matching, 5);
  }
  cairo_surface_destroy(image);
}

TEST(MapPicture, ACriticalPointIsMarkedAndClosesItsGap) {
  // A gap in the fcc phase from x = 0.2 to 0.8 at 590 K narrowing to its
  // critical point, x = 0.5 at 601.4 K.
  equilibrium::PhaseMap map;
  map.system.phases.resize(2);
  map.system.phases[0].name = "L";
  map.system.phases[1].name = "fcc";
  map.grid = {580, 610, 1};
  for (int T = 580; T <= 601; ++T) {
    const double half = 0.3 * std::sqrt((601.4 - T) / 21.4);
    map.tielines.push_back({static_cast<double>(T), 2, 0.5 - half, 2, 0.5 + half});
  }
  map.invariants.push_back({601.4, equilibrium::InvariantKind::Critical, {2}, {0.5}});
  const auto svg = svg_of(map, plot::PlotOptions{});
  const svg_reading::LabelledAxis across = svg_reading::axis_of(svg, "tick-x", "x");
  const svg_reading::LabelledAxis up = svg_reading::axis_of(svg, "tick-t", "y");

  const auto marks = with_class(svg, "critical-point");
  ASSERT_EQ(1u, marks.size());
  EXPECT_NEAR(across.position(0.5), svg_reading::number(marks[0], "cx"), 0.01);
  EXPECT_NEAR(up.position(601.4), svg_reading::number(marks[0], "cy"), 0.01);
  EXPECT_EQ(std::vector<std::string>{"critical 601.4 K"}, svg_reading::texts(with_class(svg, "invariant-label")));
  EXPECT_TRUE(with_class(svg, "invariant").empty()) << "a critical point is no line";

  const auto gap = with_class(svg, "two-phase-field");
  ASSERT_EQ(1u, gap.size());
  EXPECT_EQ("fcc\xE2\x82\x81 + fcc\xE2\x82\x82", gap[0].attributes.at("data-name"));
  // The field's outline runs up to the critical point itself.
  const std::vector<svg_reading::Point> outline = svg_reading::polygon(gap[0]);
  EXPECT_TRUE(std::any_of(outline.begin(), outline.end(), [&](svg_reading::Point p) {
    return std::fabs(p.x - across.position(0.5)) < 0.01 && std::fabs(p.y - up.position(601.4)) < 0.01;
  }));
  expect_every_field_named(svg);
}

struct FieldCase {
  const char* name;
  std::vector<equilibrium::TieLine> tielines;
  std::vector<equilibrium::Invariant> invariants;
  // For each field: its lowest and highest temperature and its row count.
  std::vector<std::array<double, 3>> fields;
};

TEST(MapFields, TieLinesJoinIntoFieldsClosedAtTheirInvariants) {
  using equilibrium::InvariantKind;
  const FieldCase cases[] = {
      {"one pair at successive temperatures is one field",
       {{900, 1, 0.1, 2, 0.2}, {901, 1, 0.11, 2, 0.21}, {902, 1, 0.12, 2, 0.22}},
       {},
       {{900, 902, 3}}},
      {"the same pair twice apart at one temperature is two fields",
       {{900, 1, 0.1, 2, 0.2}, {900, 1, 0.6, 2, 0.7}, {901, 1, 0.1, 2, 0.2}, {901, 1, 0.6, 2, 0.7}},
       {},
       {{900, 901, 2}, {900, 901, 2}}},
      {"a gap of more than 1.5 grid steps ends a field",
       {{900, 1, 0.1, 2, 0.2}, {901, 1, 0.1, 2, 0.2}, {904, 1, 0.1, 2, 0.2}},
       {},
       {{900, 901, 2}, {904, 904, 1}}},
      {"another pair of phases is another field",
       {{900, 1, 0.1, 2, 0.2}, {901, 1, 0.1, 3, 0.2}},
       {},
       {{900, 900, 1}, {901, 901, 1}}},
      {"a field ending within a grid step of an invariant of its phases closes on it",
       {{901, 2, 0.2, 1, 0.6}, {902, 2, 0.19, 1, 0.62}, {899, 2, 0.21, 3, 0.9}},
       {{900.4, InvariantKind::Eutectic, {2, 1, 3}, {0.2, 0.59, 0.9}}},
       {{899, 900.4, 2}, {900.4, 902, 3}}},
      {"an invariant of other phases leaves the field open",
       {{901, 2, 0.2, 1, 0.6}, {902, 2, 0.19, 1, 0.62}},
       {{900.4, InvariantKind::Eutectic, {3, 1, 4}, {0.2, 0.59, 0.9}}},
       {{901, 902, 2}}},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    equilibrium::PhaseMap map;
    map.grid = {890, 910, 1};
    map.tielines = c.tielines;
    map.invariants = c.invariants;
    std::vector<plot::Field> fields = plot::two_phase_fields(map);
    std::vector<std::array<double, 3>> found;
    for (const plot::Field& f : fields) {
      found.push_back({f.rows.front().T, f.rows.back().T, static_cast<double>(f.rows.size())});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::array<double, 3>> expected = c.fields;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, found);
  }
}

}  // namespace
