#include "plot/plot_command_line.h"

#include <algorithm>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/molar_masses.h"
#include "cli/numbers.h"
#include "cli/phase_label_options.h"
#include "plot/option_lists.h"

namespace plot {

namespace {

// Type smaller than half its size is unreadable, and four times it fills a
// page with a few words.
constexpr double kLeastFontScale = 0.5;
constexpr double kMostFontScale = 4.0;
// A window of compositions this share of the axis is narrower than a line.
constexpr double kNarrowestWindow = 1e-3;

// "LO:HI", two finite numbers with LO below HI.
std::optional<std::pair<double, double>> range_of(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::optional<double> low = cli::finite_number(text.substr(0, colon));
  const std::optional<double> high = cli::finite_number(text.substr(colon + 1));
  if (!low || !high || !(*low < *high)) return std::nullopt;
  return std::pair{*low, *high};
}

}  // namespace

const std::string_view kHelp =
    "Usage: phasediagram-plot [OPTIONS] [FILE]\n"
    "\n"
    "Draws a phase diagram from FILE (default \"data.txt\"; \"-\" reads standard\n"
    "input): a phase map written by phasediagram-map --json, or a results file of\n"
    "phasediagram, told apart by their content.\n"
    "\n"
    "From a map: every field labelled inside itself (or keyed, with its name in\n"
    "the legend, where it is too narrow), each two-phase field in its own light\n"
    "colour with a few tie-lines, the boundaries as lines, every invariant as a\n"
    "horizontal line with its kind and temperature, congruent and critical points\n"
    "marked. From a results file: every composition of a row is a point at the\n"
    "row's temperature, and the values of a row, taken two by two, are the ends of\n"
    "a tie-line. A value that is NaN or Infinity is not drawn, nor is a tie-line\n"
    "with such an end; a composition outside 0 to 1 is drawn on the frame's edge.\n"
    "\n"
    "Options:\n"
    "  -o, --output PATH    the picture to write (default \"diagram.svg\"); its\n"
    "                       extension chooses the format: .svg, .png or .pdf\n"
    "  --title TEXT         the title above the diagram (default \"Phase diagram\")\n"
    "  --quiet-omissions    no \"without PHASE, ...\" under the title of a map\n"
    "                       that leaves out phases whose model is missing\n"
    "  --rows RESULTS       with a map: draw the program's rows from RESULTS over\n"
    "                       it, tie-lines the check finds metastable or out of\n"
    "                       place in red, and the check's summary below (rows\n"
    "                       of a temperature alone count as missed); rows the\n"
    "                       map cannot hold draw with a warning\n"
    "  --components A,B     the components' names (default A,B, or a database\n"
    "                       map's elements)\n"
    "  --celsius            temperatures in degrees Celsius (default kelvin)\n"
    "  --wt                 compositions in weight percent of B; needs --masses\n"
    "                       unless the map is of a database, which gives them\n"
    "  --masses MA,MB       the molar masses of A and B, g/mol, for --wt; neither\n"
    "                       more than 1000 times the other\n"
    "  --label PHASE=TEXT   show PHASE as TEXT (FCC_A1=\u03b1, BCT_A5=\u03b2, LIQUID=L;\n"
    "                       the far side of a gap as FCC_A1#2=\u03b1\u2032); repeatable\n"
    "  --labels FILE        the same, one PHASE=TEXT a line ('#' starts a comment);\n"
    "                       --label wins over it\n"
    "  --style slide        a figure for a projected slide: a 1280x720 page unless\n"
    "                       --size is given, larger type and thicker lines\n"
    "  --font-scale F       type and lines F times their size (0.5 to 4)\n"
    "  --trange LO:HI       show only the temperatures from LO to HI (in the\n"
    "                       picture's unit); a database's map shows by default up\n"
    "                       to a little above its highest solid\n"
    "  --xrange LO:HI       show only the compositions from LO to HI (mole\n"
    "                       fractions, or weight percent with --wt)\n"
    "  --size WxH           the page, pixels (PNG, SVG) or points (PDF), from\n"
    "                       320x240 to 10000x10000 (default 720x540); text and\n"
    "                       lines grow with it\n"
    "\n"
    "Questions about the map (one per picture; T and x in the picture's units):\n"
    "  --gibbs T            the Gibbs energy of every phase against composition at\n"
    "                       T, less the line between the stable pure components,\n"
    "                       stable parts heavy, common tangents marked\n"
    "  --teach T            the diagram with the isotherm at T above, the Gibbs\n"
    "                       energies at T below, tangent points dropped onto it\n"
    "                       (page 720x960 unless --size is given)\n"
    "  --fractions x        the amount of each phase of the alloy x against T\n"
    "  --scheil x           the solid fraction of the alloy x against T: Scheil-\n"
    "                       Gulliver solidification beside equilibrium\n"
    "  A database's map carries the database: the phases' energies are formed\n"
    "  again from it.\n"
    "  -h, --help           print this help and exit\n"
    "\n"
    "Exit status: 0 when the picture is written; 1 when an input cannot be read,\n"
    "is empty, malformed (the message names the line or the entry) or holds no\n"
    "boundary, or the picture cannot be written; 2 for a mistake on the command\n"
    "line.\n";

namespace {

constexpr double kMostMassRatio = 1000.0;

// A check that `parse` reads the value, with `message` when it does not.
template <typename Parse>
CLI::Validator reads(Parse parse, std::string message) {
  return cli::checked([parse, message](const std::string& value) { return parse(value) ? "" : message; });
}

}  // namespace

bool masses_too_far_apart(double A, double B) { return std::max(A, B) > kMostMassRatio * std::min(A, B); }

std::optional<Options> parse_options(int argc, char** argv) {
  Options o;
  CLI::App app;
  cli::prepare(app);
  app.add_option("FILE")->each([&](const std::string& path) { o.input_path = path; });
  app.add_option("-o,--output")->each([&](const std::string& path) { o.output_path = path; });
  app.add_option("--title")->each([&](const std::string& title) {
    o.plot.title = title;
    o.title_given = true;
  });
  CLI::Option* rows = app.add_option("--rows")->each([&](const std::string& path) { o.rows_path = path; });
  app.add_option("--components")
      ->check(reads(parse_component_names, "--components takes two names separated by a comma, as Pb,Sn"))
      ->each([&](const std::string& value) {
        const auto names = *parse_component_names(value);
        o.plot.axes.component_a = names[0];
        o.plot.axes.component_b = names[1];
        o.components_given = true;
      });
  app.add_flag("--celsius", o.plot.axes.celsius);
  app.add_flag("--quiet-omissions", o.quiet_omissions);
  CLI::Option* wt = app.add_flag("--wt", o.plot.axes.weight_percent);
  CLI::Option* masses =
      app.add_option("--masses")
          ->check(reads([](const std::string& value) { return cli::read_molar_masses(value).masses; },
                        "--masses takes two molar masses above 0 (g/mol) separated by a comma, as 207.2,118.71"))
          ->each([&](const std::string& value) {
            const cli::MolarMasses read = *cli::read_molar_masses(value).masses;
            o.plot.axes.mass_A = read.A;
            o.plot.axes.mass_B = read.B;
            o.masses_given = true;
          });
  cli::add_label_options(app, o.plot.axes.labels);
  bool slide = false;
  std::optional<double> font_scale;
  app.add_option("--style")
      ->check(cli::checked([](const std::string& value) {
        return value == "slide" || value == "page" ? "" : "--style takes slide or page, not \"" + value + "\"";
      }))
      ->each([&](const std::string& value) { slide = value == "slide"; });
  app.add_option("--font-scale")
      ->check(cli::checked([](const std::string& value) {
        const std::optional<double> scale = cli::finite_number(value);
        return scale && *scale >= kLeastFontScale && *scale <= kMostFontScale
                   ? ""
                   : "--font-scale takes a factor from 0.5 to 4, not \"" + value + "\"";
      }))
      ->each([&](const std::string& value) { font_scale = *cli::finite_number(value); });
  app.add_option("--trange")
      ->check(cli::checked([](const std::string& value) {
        return range_of(value) ? "" : "--trange takes LO:HI, two temperatures with LO below HI";
      }))
      ->each([&](const std::string& value) { o.temperature_range = range_of(value); });
  app.add_option("--xrange")
      ->check(cli::checked([](const std::string& value) {
        return range_of(value) ? "" : "--xrange takes LO:HI, two compositions with LO below HI";
      }))
      ->each([&](const std::string& value) {
        const auto [low, high] = *range_of(value);
        o.composition_range = CompositionWindow{low, high};
      });
  app.add_option("--size")
      ->check(reads(parse_page_size, "--size takes WIDTHxHEIGHT in whole pixels, from 320x240 to 10000x10000"))
      ->each([&](const std::string& value) {
        o.plot.page = *parse_page_size(value);
        o.size_given = true;
      });

  // One question a picture, the second refused as it is met; none with --rows.
  std::vector<cli::Relation> relations = {
      {masses, wt, false, "--masses serves only compositions in weight percent: add --wt"}};
  for (const char* name : {"--gibbs", "--teach", "--fractions", "--scheil"}) {
    CLI::Option* question = app.add_option(name)->trigger_on_parse()->each([&o, name](const std::string& value) {
      if (o.question) throw cli::UsageError("one question per picture, but " + std::string(name) + " is a second");
      o.question = PictureQuestion{*question_of(name), name, value};
    });
    relations.push_back({rows, question, true, std::string("--rows draws over the map, not with ") + name});
  }

  if (cli::parse(app, argc, argv, relations, [](const std::string& second) {
        return "only one file can be drawn, but " + second + " is a second";
      }) == cli::Parsed::help)
    return std::nullopt;
  if (slide && !o.size_given) o.plot.page = kSlidePage;
  if (slide && o.size_given) o.plot.page.type_scale = kSlidePage.type_scale;
  if (font_scale) o.plot.page.type_scale = *font_scale;
  if (o.masses_given && masses_too_far_apart(o.plot.axes.mass_A, o.plot.axes.mass_B))
    throw cli::UsageError(
        "--masses: one molar mass is more than 1000 times the other; in weight percent the whole "
        "diagram would crowd into one end of the axis");
  if (o.composition_range) {
    const double largest = o.plot.axes.largest_composition();
    const auto [low, high] = *o.composition_range;
    if (low < 0.0 || high > largest)
      throw cli::UsageError(o.plot.axes.weight_percent ? "--xrange: compositions run from 0 to 100 wt%"
                                                       : "--xrange: compositions run from 0 to 1 (mole fraction)");
    if (high - low < kNarrowestWindow * largest)
      throw cli::UsageError("--xrange: a window narrower than a thousandth of the axis shows nothing");
  }
  const std::optional<PictureFormat> format = format_of(o.output_path);
  if (!format)
    throw cli::UsageError("cannot tell the picture's format from " + o.output_path + ": name it .svg, .png or .pdf");
  o.format = *format;
  if (o.question && o.question->kind == QuestionKind::Teach && !o.size_given) o.plot.page = kTeachPage;
  return o;
}

}  // namespace plot
