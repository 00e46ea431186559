// phasediagram-plot: draws a phase map, or the rows of a results file, as an
// SVG, PNG or PDF phase diagram.
#include <algorithm>
#include <cstddef>
#include <new>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plot/database_phases.h"
#include "plot/font_caches.h"
#include "plot/input_document.h"
#include "plot/map_diagram.h"
#include "plot/map_thinning.h"
#include "plot/option_lists.h"
#include "plot/picture_file.h"
#include "plot/plot_options.h"
#include "plot/question_pictures.h"
#include "plot/rows_diagram.h"
#include "files/output_file.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kProgram = "phasediagram-plot";
constexpr double kMostMassRatio = 1000.0;

constexpr std::string_view kHelp =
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

struct Options {
  std::string input_path = "data.txt";
  std::string output_path = "diagram.svg";
  std::optional<std::string> rows_path;
  plot::PlotOptions plot;
  plot::PictureFormat format = plot::PictureFormat::Svg;
  bool masses_given = false;
  bool components_given = false;
  bool help = false;
  // A question about the map (--gibbs, --teach, --fractions, --scheil).
  std::optional<plot::PictureQuestion> question;
  bool title_given = false;
  bool size_given = false;
};

int usage_error(const std::string& message) {
  std::cerr << kProgram << ": " << message << "\nTry '" << kProgram << " --help'.\n";
  return kExitUsage;
}

// Fills `options` from the command line; returns an exit status when the run
// must end here (a usage error), nothing otherwise.
std::optional<int> parse_command_line(int argc, char** argv, Options& options) {
  bool input_given = false;
  bool only_operands = false;
  for (int k = 1; k < argc; ++k) {
    std::string_view argument = argv[k];
    // "--name=value" is "--name value".
    std::optional<std::string_view> attached;
    if (!only_operands && argument.starts_with("--") && argument.find('=') != std::string_view::npos) {
      attached = argument.substr(argument.find('=') + 1);
      argument = argument.substr(0, argument.find('='));
    }
    std::string value;
    const auto take_value = [&]() -> bool {
      if (attached) {
        value = *attached;
        return true;
      }
      if (k + 1 >= argc) return false;
      value = argv[++k];
      return true;
    };
    const bool takes_value = argument == "-o" || argument == "--output" || argument == "--title" ||
                             argument == "--rows" || argument == "--components" || argument == "--masses" ||
                             argument == "--size" || plot::question_of(argument).has_value();
    if (only_operands || argument == "-" || !argument.starts_with("-")) {
      if (input_given) {
        return usage_error("only one file can be drawn, but " + std::string(argv[k]) + " is a second");
      }
      options.input_path = argv[k];
      input_given = true;
    } else if (argument == "--") {
      only_operands = true;
    } else if (argument == "-h" || argument == "--help") {
      options.help = true;
    } else if (argument == "--celsius") {
      options.plot.axes.celsius = true;
    } else if (argument == "--wt") {
      options.plot.axes.weight_percent = true;
    } else if (!takes_value) {
      return usage_error("unknown option " + std::string(argument));
    } else if (!take_value()) {
      return usage_error("option " + std::string(argument) + " needs a value");
    } else if (argument == "-o" || argument == "--output") {
      options.output_path = value;
    } else if (const auto kind = plot::question_of(argument)) {
      if (options.question) return usage_error("one question per picture, but " + std::string(argument) + " is a second");
      options.question = plot::PictureQuestion{*kind, std::string(argument), value};
    } else if (argument == "--title") {
      options.plot.title = value;
      options.title_given = true;
    } else if (argument == "--rows") {
      options.rows_path = value;
    } else if (argument == "--components") {
      const auto names = plot::parse_component_names(value);
      if (!names) return usage_error("--components takes two names separated by a comma, as Pb,Sn");
      options.plot.axes.component_a = (*names)[0];
      options.plot.axes.component_b = (*names)[1];
      options.components_given = true;
    } else if (argument == "--masses") {
      const auto masses = plot::parse_molar_masses(value);
      if (!masses) return usage_error("--masses takes two molar masses above 0 (g/mol) separated by a comma, as 207.2,118.71");
      options.plot.axes.mass_a = (*masses)[0];
      options.plot.axes.mass_b = (*masses)[1];
      options.masses_given = true;
    } else {  // --size
      const auto size = plot::parse_page_size(value);
      if (!size) return usage_error("--size takes WIDTHxHEIGHT in whole pixels, from 320x240 to 10000x10000");
      options.plot.page = *size;
      options.size_given = true;
    }
  }
  if (options.help) return std::nullopt;
  // Masses serve only the weight-percent axis, and one that dwarfs the other
  // would crowd the whole diagram into one end of it.
  if (options.masses_given && !options.plot.axes.weight_percent) {
    return usage_error("--masses serves only compositions in weight percent: add --wt");
  }
  if (options.masses_given && std::max(options.plot.axes.mass_a, options.plot.axes.mass_b) >
                                  kMostMassRatio * std::min(options.plot.axes.mass_a, options.plot.axes.mass_b)) {
    return usage_error("--masses: one molar mass is more than 1000 times the other; in weight percent the whole "
                       "diagram would crowd into one end of the axis");
  }
  const auto format = plot::format_of(options.output_path);
  if (!format) {
    return usage_error("cannot tell the picture's format from " + options.output_path +
                       ": name it .svg, .png or .pdf");
  }
  options.format = *format;
  if (options.question && options.rows_path) return usage_error("--rows draws over the map, not with " + options.question->option);
  if (options.question && options.question->kind == plot::QuestionKind::Teach && !options.size_given)
    options.plot.page = plot::kTeachPage;
  return std::nullopt;
}

// --wt without --masses, for an input that does not give the masses: only a
// database's map does, which is known once the input is read.
struct MissingMasses {};

// The picture's bytes, or an InputError for what cannot be drawn.
std::string draw(const Options& options) {
  plot::Drawable drawable =
      plot::parse_drawable(plot::read_input(options.input_path), plot::input_name(options.input_path));
  if (const auto* rows = std::get_if<std::vector<results::ResultRow>>(&drawable)) {
    if (options.question) {
      throw plot::InputError(options.question->option + " asks about a phase map, but " +
                             plot::input_name(options.input_path) + " is a results file");
    }
    if (options.rows_path) {
      throw plot::InputError("--rows draws rows over a phase map, but " + plot::input_name(options.input_path) +
                             " is a results file");
    }
    if (options.plot.axes.weight_percent && !options.masses_given) throw MissingMasses{};
    return plot::render_rows(*rows, options.plot, options.format);
  }
  // A map denser than any page shows is thinned, and the user told so.
  plot::ThinnedMap thinned = plot::thin_map(std::move(std::get<equilibrium::PhaseMap>(drawable)));
  if (thinned.thinned()) {
    std::cerr << kProgram << ": " << plot::input_name(options.input_path) << ": too dense to draw whole: "
              << plot::thinning_note(thinned) << "\n";
  }
  equilibrium::PhaseMap& map = thinned.map;
  plot::PlotOptions plot = options.plot;
  if (map.elements.size() == 2) {
    if (!options.components_given) {
      plot.axes.component_a = map.elements[0];
      plot.axes.component_b = map.elements[1];
    }
    if (!options.masses_given && map.masses[0] > 0.0 && map.masses[1] > 0.0) {
      plot.axes.mass_a = map.masses[0];
      plot.axes.mass_b = map.masses[1];
    }
  } else if (plot.axes.weight_percent && !options.masses_given) {
    throw MissingMasses{};
  }
  if (options.question) {
    if (!map.elements.empty()) plot::restore_database_phases(map, plot::input_name(options.input_path));
    return plot::render_question(*options.question, map, plot, options.title_given, options.format);
  }
  if (!options.rows_path) return plot::render_map(map, nullptr, plot, options.format);
  // Rows of temperatures alone are drawn too: the check's summary tells what
  // they missed. Rows the map cannot hold are drawn with a warning.
  const std::vector<results::ResultRow> rows =
      plot::parse_rows_over_map(plot::read_input(*options.rows_path), plot::input_name(*options.rows_path));
  if (const std::size_t beyond = plot::rows_beyond_map(map, rows)) {
    std::cerr << kProgram << ": " << plot::input_name(*options.rows_path) << ": "
              << plot::rows_warning(beyond, rows.size()) << "\n";
  }
  return plot::render_map(map, &rows, plot, options.format);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::optional<int> status = parse_command_line(argc, argv, options)) return *status;
  if (options.help) {
    std::cout << kHelp << std::flush;
    if (std::cout) return 0;
    std::cerr << kProgram << ": cannot write the help to standard output\n";
    return kExitFailure;
  }
  try {
    const std::string picture = draw(options);
    plot::release_font_caches();
    files::write_output_file(options.output_path, picture);
  } catch (const plot::QuestionError& error) {
    return usage_error(error.what());
  } catch (const files::OutputFileError& error) {
    std::cerr << kProgram << ": cannot write " << error.path() << ": " << error.what() << "\n";
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    std::cerr << kProgram << ": not enough memory to draw " << plot::input_name(options.input_path) << "\n";
    return kExitFailure;
  } catch (const MissingMasses&) {
    return usage_error("--wt needs the molar masses: --masses MA,MB");
  } catch (const plot::InputError& error) {
    std::cerr << kProgram << ": " << error.what() << "\n";
    return kExitFailure;
  } catch (const std::runtime_error& error) {  // the drawing library's own faults
    std::cerr << kProgram << ": cannot draw " << options.output_path << ": " << error.what() << "\n";
    return kExitFailure;
  }
  return 0;
}
