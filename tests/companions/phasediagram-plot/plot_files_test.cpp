// The plotting tool as a user runs it on maps: the picture's format from the
// output's name at the requested size, standard input, text that stays text,
// and a message naming the input for everything it cannot draw.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plot_run.h"
#include "program_run.h"
#include "source_file.h"
#include "svg_reading.h"
#include "results_lines.h"

namespace {

std::string fixture(const std::string& name) { return test_support::source_file("tests/fixtures/" + name); }

using e2e::PlotRun;
using e2e::run_plot;

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) value = value << 8 | static_cast<unsigned char>(bytes.at(at + k));
  return value;
}

// The text pdftotext finds in a PDF, or nothing where poppler-utils is missing.
std::optional<std::string> pdf_text(const std::filesystem::path& pdf) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) return std::nullopt;
  const std::string command = "pdftotext '" + pdf.string() + "' -";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, count);
  pclose(pipe);
  return text;
}

TEST(PlotFiles, EachExtensionGivesItsFormatAtTheRequestedSize) {
  const std::vector<std::pair<std::string, std::string>> files = {{"m.json", fixture("eutectic.json")}};
  {
    const PlotRun png = run_plot({"m.json", "-o", "m.png", "--size", "800x600"}, files, "m.png");
    EXPECT_EQ(0, png.run.status);
    EXPECT_EQ("", png.run.err);
    ASSERT_TRUE(png.picture.has_value());
    ASSERT_GT(png.picture->size(), 24u);
    EXPECT_EQ("\x89PNG\r\n\x1A\n", png.picture->substr(0, 8));
    EXPECT_EQ("IHDR", png.picture->substr(12, 4));
    EXPECT_EQ(800u, big_endian(*png.picture, 16));
    EXPECT_EQ(600u, big_endian(*png.picture, 20));
  }
  {
    const PlotRun pdf =
        run_plot({"m.json", "-o", "m.PDF", "--size", "800x600", "--components", "Pb,Sn"}, files, "m.PDF");
    EXPECT_EQ(0, pdf.run.status);
    EXPECT_EQ("", pdf.run.err);
    ASSERT_TRUE(pdf.picture.has_value());
    EXPECT_TRUE(pdf.picture->starts_with("%PDF-"));
    EXPECT_NE(std::string::npos, pdf.picture->find("/MediaBox [ 0 0 800 600 ]"));
    if (const auto text = pdf_text(pdf.run.folder / "m.PDF")) {
      for (const char* words : {"L + (A)", "(A) + (B)", "eutectic 600.0 K", "Mole fraction of Sn", "Pb"}) {
        EXPECT_NE(std::string::npos, text->find(words)) << words << " in\n" << *text;
      }
    }
  }
  {
    const PlotRun svg = run_plot({"m.json", "--output=m.svg", "--size=800x600"}, files, "m.svg");
    EXPECT_EQ(0, svg.run.status);
    ASSERT_TRUE(svg.picture.has_value());
    const auto elements = xml_check::read_elements(*svg.picture);
    EXPECT_EQ("800.00", elements.at(0).attributes.at("width"));
    EXPECT_EQ("600.00", elements.at(0).attributes.at("height"));
    EXPECT_FALSE(svg_reading::with_class(elements, "field-label").empty());
  }
}

TEST(PlotFiles, QuestionPicturesAreWrittenAndTheTeachingFigureTakesATallPage) {
  const std::vector<std::pair<std::string, std::string>> files = {{"m.json", fixture("eutectic.json")}};
  struct Case {
    std::vector<std::string> arguments;
    std::uint32_t width, height;
  };
  const Case cases[] = {
      {{"m.json", "--teach", "700", "-o", "t.png"}, 720, 960},
      {{"m.json", "--teach=700", "--size", "800x600", "-o", "t.png"}, 800, 600},
      {{"m.json", "--gibbs", "426.85", "--celsius", "-o", "t.png"}, 720, 540},
      {{"m.json", "--scheil", "0.2", "-o", "t.png"}, 720, 540},
      {{"m.json", "--fractions", "20", "--wt", "--masses", "207.2,118.71", "-o", "t.png"}, 720, 540},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    const PlotRun png = run_plot(c.arguments, files, "t.png");
    EXPECT_EQ(0, png.run.status);
    EXPECT_EQ("", png.run.err);
    ASSERT_TRUE(png.picture.has_value());
    EXPECT_EQ(c.width, big_endian(*png.picture, 16));
    EXPECT_EQ(c.height, big_endian(*png.picture, 20));
  }
}

TEST(PlotFiles, ReadsAMapOrRowsFromStandardInput) {
  const PlotRun map = run_plot({"-", "--title", "piped"}, {}, "diagram.svg", fixture("eutectic.json"));
  EXPECT_EQ(0, map.run.status);
  EXPECT_EQ("", map.run.err);
  ASSERT_TRUE(map.picture.has_value());
  const auto from_map = xml_check::read_elements(*map.picture);
  EXPECT_EQ(1u, svg_reading::with_class(from_map, "invariant").size());

  const PlotRun rows = run_plot({"-"}, {}, "diagram.svg", results_lines::line({"900.0000", "0.2000000", "0.3000000"}));
  EXPECT_EQ(0, rows.run.status);
  ASSERT_TRUE(rows.picture.has_value());
  EXPECT_EQ(2u, svg_reading::with_class(xml_check::read_elements(*rows.picture), "point").size());
}

TEST(PlotFiles, DrawsTheProgramsRowsOverTheMap) {
  const std::string rows = results_lines::line({"1100.000", "0.4726911", "0.5273089"}) +
                           results_lines::line({"1101.000", "0.3000000", "0.9000000"});
  const PlotRun plot = run_plot({"lens.json", "--rows", "data.txt"},
                                {{"lens.json", fixture("ideal-lens.json")}, {"data.txt", rows}}, "diagram.svg");
  EXPECT_EQ(0, plot.run.status);
  EXPECT_EQ("", plot.run.err);
  ASSERT_TRUE(plot.picture.has_value());
  const auto svg = xml_check::read_elements(*plot.picture);
  EXPECT_EQ(1u, svg_reading::with_class(svg, "row-tie").size());
  EXPECT_EQ(1u, svg_reading::with_class(svg, "row-tie-flagged").size());
  EXPECT_EQ(1u, svg_reading::with_class(svg, "check-summary").size());
}

TEST(PlotFiles, DrawsWhatAMapOrItsRowsNeedSaying) {
  const std::string map = fixture("ideal-lens.json");
  const PlotRun plain = run_plot({"m.json"}, {{"m.json", map}}, "diagram.svg");
  ASSERT_EQ(0, plain.run.status) << plain.run.err;

  // A byte-order mark before the JSON is no part of it.
  const PlotRun marked = run_plot({"m.json"}, {{"m.json", "\xEF\xBB\xBF" + map}}, "diagram.svg");
  EXPECT_EQ(0, marked.run.status);
  EXPECT_EQ("", marked.run.err);
  EXPECT_EQ(plain.picture, marked.picture);

  // Rows of a temperature alone: the program found no boundary there, and
  // the check counts the stable tie-lines it missed.
  const std::string alone = results_lines::line({"1100.000"}) + results_lines::line({"1101.000"});
  const PlotRun missed =
      run_plot({"m.json", "--rows", "data.txt"}, {{"m.json", map}, {"data.txt", alone}}, "diagram.svg");
  EXPECT_EQ(0, missed.run.status);
  EXPECT_EQ("", missed.run.err);
  ASSERT_TRUE(missed.picture.has_value());
  const auto summary =
      svg_reading::texts(svg_reading::with_class(xml_check::read_elements(*missed.picture), "check-summary"));
  EXPECT_EQ(
      std::vector<std::string>{
          "Check of 2 rows: tie-lines 0 stable, 0 metastable, 0 out of place; 2 stable ones missed"},
      summary);

  // Rows far outside the map's temperatures are drawn, with a warning on the
  // picture and on standard error.
  const std::string foreign = results_lines::line({"1100.000", "0.4726911", "0.5273089"}) +
                              results_lines::line({"400.0000", "0.3000000", "0.9000000"}) +
                              results_lines::line({"2500.000", "0.3000000", "0.9000000"});
  const PlotRun warned =
      run_plot({"m.json", "--rows", "data.txt"}, {{"m.json", map}, {"data.txt", foreign}}, "diagram.svg");
  const std::string warning =
      "Warning: 2 of 3 rows lie outside this map's temperatures or compositions; they may come from another answer "
      "file";
  EXPECT_EQ(0, warned.run.status);
  EXPECT_EQ("phasediagram-plot: data.txt: " + warning + "\n", warned.run.err);
  ASSERT_TRUE(warned.picture.has_value());
  EXPECT_EQ(std::vector<std::string>{warning},
            svg_reading::texts(svg_reading::with_class(xml_check::read_elements(*warned.picture), "rows-warning")));
}

struct FailureCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> files;
  std::string standard_input;
  int status;
  std::string err;
};

// A database's map names its elements: the axes take their names, and --wt
// their masses, unless the command line gives others.
TEST(PlotFiles, ADatabaseMapGivesTheElementsAndTheirMasses) {
  std::string map = fixture("eutectic.json");
  const std::size_t system = map.find("\"system\": {");
  ASSERT_NE(system, std::string::npos);
  map.insert(system + 11, R"("elements": [{"name": "PB", "mass": 207.2}, {"name": "SN", "mass": 118.71}], )");
  const PlotRun named = run_plot({"m.json", "--wt"}, {{"m.json", map}}, "diagram.svg");
  EXPECT_EQ(named.run.err, "");
  EXPECT_EQ(named.run.status, 0);
  ASSERT_TRUE(named.picture.has_value());
  EXPECT_NE(named.picture->find("Weight percent SN"), std::string::npos);
  const PlotRun renamed = run_plot({"m.json", "--components", "Pb,Sn"}, {{"m.json", map}}, "diagram.svg");
  ASSERT_TRUE(renamed.picture.has_value());
  EXPECT_NE(renamed.picture->find("Mole fraction of Sn"), std::string::npos);
}

// The map's JSON of a database carries the database, so the plot draws the
// phases' energies from the JSON alone, wherever it has been moved.
TEST(PlotFiles, TheGibbsEnergiesOfADatabasesMapAreDrawnFromItsJson) {
  e2e::RunOptions map_run;
  map_run.executable = PHASEDIAGRAM_MAP_EXE;
  map_run.arguments = {std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/databases/alzn_mey.tdb", "--elements", "al,zn",
                       "--json", "-"};
  const e2e::ProgramRun mapped = e2e::run_program("", map_run);
  ASSERT_EQ(mapped.status, 0) << mapped.err;
  for (const char* question : {"--gibbs", "--teach"}) {
    SCOPED_TRACE(question);
    const PlotRun plot = run_plot({"alzn.json", question, "600", "-o", "g.svg"}, {{"alzn.json", mapped.out}}, "g.svg");
    EXPECT_EQ(plot.run.err, "");
    EXPECT_EQ(plot.run.status, 0);
    ASSERT_TRUE(plot.picture.has_value());
    const auto svg = xml_check::read_elements(*plot.picture);
    // At 600 K the fcc gap is open beside fcc + hcp: two tangents, the
    // first touching the fcc curve twice.
    const auto names = svg_reading::texts(svg_reading::with_class(svg, "curve-label"));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"LIQUID", "FCC_A1", "HCP_A3"}));
    EXPECT_EQ(svg_reading::texts(svg_reading::with_class(svg, "tangent-x")),
              (std::vector<std::string>{"0.220", "0.492", "0.641", "0.977"}));
  }
}

TEST(PlotFiles, ReportsWhatCannotBeDrawnNamingTheInput) {
  const std::string map = fixture("ideal-lens.json");
  const std::string rows = results_lines::line({"900.0000", "0.2000000", "0.3000000"});
  const std::string try_help = "Try 'phasediagram-plot --help'.\n";
  const FailureCase cases[] = {
      {"empty standard input", {"-"}, {}, "", 1, "phasediagram-plot: standard input: the input is empty\n"},
      {"a map that is not JSON", {"m.json"}, {{"m.json", "{\"format\": "}}, "", 1, "phasediagram-plot: m.json: "},
      {"a map without tie-lines",
       {"m.json"},
       {{"m.json", R"({"format": "phasediagram-map", "version": 1, "system": {"phases": [{"name": "L", "GA": [0, 0],
           "GB": [0, 0], "L": [[0, 0], [0, 0], [0, 0]]}], "TLOW": 1, "THIGH": 2},
           "grid": {"from": 1, "to": 2, "step": 1}, "tielines": [], "single_phase": [], "invariants": []})"}},
       "",
       1,
       "phasediagram-plot: m.json: no boundaries to draw: the map holds no tie-lines\n"},
      {"a map of no phase",
       {"m.json"},
       {{"m.json", R"({"format": "phasediagram-map", "version": 1, "system": {"phases": [], "TLOW": 0, "THIGH": 1},
           "grid": {"from": 0, "to": 1, "step": 1}, "tielines": [], "single_phase": [], "invariants": []})"}},
       "",
       1,
       "phasediagram-plot: m.json: the map document makes no sense: the system has no phase\n"},
      {"rows over rows",
       {"data.txt", "--rows", "data.txt"},
       {{"data.txt", rows}},
       "",
       1,
       "phasediagram-plot: --rows draws rows over a phase map, but data.txt is a results file\n"},
      {"rows over a map that are empty",
       {"m.json", "--rows", "data.txt"},
       {{"m.json", map}, {"data.txt", ""}},
       "",
       1,
       "phasediagram-plot: data.txt: the input is empty\n"},
      {"rows file missing",
       {"m.json", "--rows", "none.txt"},
       {{"m.json", map}},
       "",
       1,
       "phasediagram-plot: cannot read none.txt: No such file or directory\n"},
      {"an output of no known format",
       {"-o", "diagram.jpg"},
       {{"data.txt", rows}},
       "",
       2,
       "phasediagram-plot: cannot tell the picture's format from diagram.jpg: name it .svg, .png or .pdf\n" + try_help},
      {"weight percent without masses",
       {"--wt"},
       {{"data.txt", rows}},
       "",
       2,
       "phasediagram-plot: --wt needs the molar masses: --masses MA,MB\n" + try_help},
      {"one molar mass",
       {"--wt", "--masses", "207.2"},
       {{"data.txt", rows}},
       "",
       2,
       "phasediagram-plot: --masses takes two molar masses above 0 (g/mol) separated by a comma, as 207.2,118.71\n" +
           try_help},
      {"masses without weight percent",
       {"--masses", "207.2,118.71"},
       {{"data.txt", rows}},
       "",
       2,
       "phasediagram-plot: --masses serves only compositions in weight percent: add --wt\n" + try_help},
      {"masses that squeeze the axis",
       {"--wt", "--masses", "1,1001"},
       {{"data.txt", rows}},
       "",
       2,
       "phasediagram-plot: --masses: one molar mass is more than 1000 times the other; in weight percent the whole "
       "diagram would crowd into one end of the axis\n" +
           try_help},
      {"a map naming a phase it lacks",
       {"m.json"},
       {{"m.json",
         [&] {
           std::string text = map;
           text.replace(text.find("\"phase_b\": 2"), 12, "\"phase_b\": 99");
           return text;
         }()}},
       "",
       1,
       "phasediagram-plot: m.json: the map document makes no sense: \"tielines\" entry 1: phase 99 is not one of "
       "the system's 2 phases\n"},
      {"three component names",
       {"--components", "Pb,Sn,Bi"},
       {{"data.txt", rows}},
       "",
       2,
       "phasediagram-plot: --components takes two names separated by a comma, as Pb,Sn\n" + try_help},
      {"a page too small",
       {"--size", "100x100"},
       {{"data.txt", rows}},
       "",
       2,
       "phasediagram-plot: --size takes WIDTHxHEIGHT in whole pixels, from 320x240 to 10000x10000\n" + try_help},
      {"Gibbs energies outside the map's range",
       {"m.json", "--gibbs", "1300"},
       {{"m.json", map}},
       "",
       2,
       "phasediagram-plot: --gibbs 1300: outside the map's range, 990 to 1210 K\n" + try_help},
      {"the isotherm in Celsius outside the range",
       {"m.json", "--teach=1000", "--celsius"},
       {{"m.json", map}},
       "",
       2,
       "phasediagram-plot: --teach 1000: outside the map's range, 716.85 to 936.85 \xC2\xB0"
       "C\n" +
           try_help},
      {"an alloy beyond pure B",
       {"m.json", "--scheil", "1.5"},
       {{"m.json", map}},
       "",
       2,
       "phasediagram-plot: --scheil 1.5: a composition is from 0 to 1\n" + try_help},
      {"an alloy that is no number",
       {"m.json", "--fractions", "half"},
       {{"m.json", map}},
       "",
       2,
       "phasediagram-plot: --fractions: \"half\" is not a number\n" + try_help},
      {"two questions",
       {"m.json", "--gibbs", "1000", "--teach", "1000"},
       {{"m.json", map}},
       "",
       2,
       "phasediagram-plot: one question per picture, but --teach is a second\n" + try_help},
      {"one question twice",
       {"m.json", "--gibbs", "1000", "--gibbs=1100"},
       {{"m.json", map}},
       "",
       2,
       "phasediagram-plot: one question per picture, but --gibbs is a second\n" + try_help},
      {"rows with a question",
       {"m.json", "--rows", "data.txt", "--scheil", "0.5"},
       {{"m.json", map}, {"data.txt", rows}},
       "",
       2,
       "phasediagram-plot: --rows draws over the map, not with --scheil\n" + try_help},
      // The carried database is an input of its own: its line is the
      // database's, named after the map.
      {"a database's map whose database is malformed",
       {"m.json", "--gibbs", "1000"},
       {{"m.json",
         [&] {
           std::string text = map;
           text.insert(text.find("\"system\": {") + 11,
                       R"("elements": [{"name": "A", "mass": 1}, {"name": "B", "mass": 2}], )"
                       R"("database": "ELEMENT A FCC_A1 1 0 0 !\nPHASEX L % 1 1 !\n", )");
           return text;
         }()}},
       "",
       1,
       "phasediagram-plot: m.json: the database it carries:2: unknown keyword PHASEX; expected one of ELEMENT, "
       "SPECIES, FUNCTION, TYPE_DEFINITION, PHASE, CONSTITUENT, PARAMETER, DEFAULT_COMMAND, TEMPERATURE_LIMITS, "
       "DEFINE_SYSTEM_DEFAULT, DEFINE_SYSTEM_ELEMENT, REFERENCE, REFERENCE_FILE, LIST_OF_REFERENCES, ADD_REFERENCES, "
       "DATABASE_INFO, VERSION_DATE, VERSION_DATA, ASSESSED_SYSTEMS (or an abbreviation of one)\n"},
      {"a database's map without its database",
       {"m.json", "--gibbs", "1000"},
       {{"m.json",
         [&] {
           std::string text = map;
           text.insert(text.find("\"system\": {") + 11,
                       R"("elements": [{"name": "A", "mass": 1}, {"name": "B", "mass": 2}], )");
           return text;
         }()}},
       "",
       1,
       "phasediagram-plot: m.json: the map names a database's phases but does not carry the database; map it again\n"},
      {"a question about rows",
       {"data.txt", "--teach", "900"},
       {{"data.txt", rows}},
       "",
       1,
       "phasediagram-plot: --teach asks about a phase map, but data.txt is a results file\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PlotRun plot = run_plot(c.arguments, c.files, "diagram.svg", c.standard_input);
    EXPECT_EQ(c.status, plot.run.status);
    EXPECT_TRUE(plot.run.err.starts_with(c.err)) << plot.run.err;
    EXPECT_EQ("", plot.run.out);
    EXPECT_FALSE(plot.picture.has_value());
  }
}

}  // namespace
