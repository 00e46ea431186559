// phasediagram-plot: draws a phase map, or the rows of a results file, as an
// SVG, PNG or PDF phase diagram.
#include <cstddef>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/input_error.h"
#include "cli/memory_reserve.h"
#include "files/exit_cleanup.h"
#include "files/output_file.h"
#include "plot/database_phases.h"
#include "plot/font_caches.h"
#include "plot/input_document.h"
#include "plot/map_diagram.h"
#include "plot/map_thinning.h"
#include "plot/map_window.h"
#include "plot/picture_file.h"
#include "plot/plot_command_line.h"
#include "plot/question_pictures.h"
#include "plot/rows_diagram.h"

namespace {

using plot::Options;

// --wt without --masses, for an input that does not give the masses: only a
// database's map does, which is known once the input is read.
const std::string kMissingMasses = "--wt needs the molar masses: --masses MA,MB";

// The picture's bytes; a cli::InputError for what cannot be drawn, a
// cli::UsageError for a question or a unit the input cannot answer.
std::string draw(const Options& options) {
  plot::Drawable drawable =
      plot::parse_drawable(plot::read_input(options.input_path), plot::input_name(options.input_path));
  if (const auto* rows = std::get_if<std::vector<results::ResultRow>>(&drawable)) {
    if (options.question) {
      throw cli::InputError(options.question->option + " asks about a phase map, but " +
                            plot::input_name(options.input_path) + " is a results file");
    }
    if (options.rows_path) {
      throw cli::InputError("--rows draws rows over a phase map, but " + plot::input_name(options.input_path) +
                            " is a results file");
    }
    if (options.plot.axes.weight_percent && !options.masses_given) throw cli::UsageError(kMissingMasses);
    plot::PlotOptions plot = options.plot;
    plot.axes.window = options.composition_range;
    return plot::render_rows(*rows, plot, options.format);
  }
  // A map denser than any page shows is thinned, and the user told so.
  plot::ThinnedMap thinned = plot::thin_map(std::move(std::get<equilibrium::PhaseMap>(drawable)));
  if (thinned.thinned()) {
    plot::kProgram.say(cli::located(plot::input_name(options.input_path), 0,
                                    "too dense to draw whole: " + plot::thinning_note(thinned)));
  }
  equilibrium::PhaseMap& map = thinned.map;
  plot::PlotOptions plot = options.plot;
  if (map.elements.size() == 2) {
    if (!options.components_given) {
      plot.axes.component_a = map.elements[0];
      plot.axes.component_b = map.elements[1];
    }
    if (!options.masses_given && plot.axes.weight_percent) {
      // The map's masses are a stranger's numbers, held to what --masses is.
      const double A = map.masses[0], B = map.masses[1];
      if (!(A > 0.0 && B > 0.0) || plot::masses_too_far_apart(A, B))
        throw cli::InputError(
            plot::input_name(options.input_path),
            "its molar masses of " + map.elements[0] + " and " + map.elements[1] +
                " are not both above 0 and within 1000 times of each other; --wt needs --masses MA,MB");
      plot.axes.mass_A = A;
      plot.axes.mass_B = B;
    }
  } else if (plot.axes.weight_percent && !options.masses_given) {
    throw cli::UsageError(kMissingMasses);
  }
  // A map without a phase its database has, for want of the phase's model,
  // is not the whole diagram, and its picture says so.
  if (!map.left_out.empty() && !options.quiet_omissions) {
    plot.subtitle = "without";
    for (std::size_t k = 0; k < map.left_out.size(); ++k) plot.subtitle += (k == 0 ? " " : ", ") + map.left_out[k].name;
  }
  // The window of temperatures shown: the user's, else a database map's own
  // up to a little above its highest solid (the paths choose their own).
  const bool path = options.question && (options.question->kind == plot::QuestionKind::Fractions ||
                                         options.question->kind == plot::QuestionKind::Scheil);
  if (options.temperature_range && !path) {
    map = plot::cropped_map(std::move(map), {plot.axes.kelvin(options.temperature_range->first),
                                             plot.axes.kelvin(options.temperature_range->second)});
    if (!(map.grid.from < map.grid.to))
      throw cli::UsageError("--trange: the map holds no temperature between its two ends");
  } else if (!options.question && !options.rows_path) {
    if (const auto window = plot::above_liquidus(map)) map = plot::cropped_map(std::move(map), *window);
  }
  // The database's phases are checked against the map's own tie-lines,
  // before a window of compositions cuts them.
  if (options.question && !map.elements.empty())
    plot::restore_database_phases(map, plot::input_name(options.input_path));
  if (options.composition_range && !path) {
    plot.axes.window = options.composition_range;
    map = plot::cropped_compositions(std::move(map), plot.axes.mole_fraction(options.composition_range->low),
                                     plot.axes.mole_fraction(options.composition_range->high));
  }
  if (options.question) return plot::render_question(*options.question, map, plot, options.title_given, options.format);
  if (!options.rows_path) return plot::render_map(map, nullptr, plot, options.format);
  // Rows of temperatures alone are drawn too: the check's summary tells what
  // they missed. Rows the map cannot hold are drawn with a warning.
  const std::vector<results::ResultRow> rows =
      plot::parse_rows_over_map(plot::read_input(*options.rows_path), plot::input_name(*options.rows_path));
  if (const std::size_t beyond = plot::rows_beyond_map(map, rows)) {
    plot::kProgram.say(cli::located(plot::input_name(*options.rows_path), 0, plot::rows_warning(beyond, rows.size())));
  }
  return plot::render_map(map, &rows, plot, options.format);
}

}  // namespace

int main(int argc, char** argv) {
  cli::keep_memory_reserve();
  files::clean_up_on_signals();
  const cli::Program& program = plot::kProgram;
  std::optional<Options> parsed;
  try {
    parsed = plot::parse_options(argc, argv);
  } catch (const cli::UsageError& error) {
    return program.usage_error(error.what());
  }
  if (!parsed) {
    std::cout << plot::kHelp << std::flush;
    if (std::cout) return cli::kExitSuccess;
    program.say("cannot write the help to standard output");
    return cli::kExitInputFailure;
  }
  const Options& options = *parsed;
  try {
    const std::string picture = draw(options);
    plot::release_font_caches();
    files::write_output_file(options.output_path, picture);
  } catch (const cli::UsageError& error) {
    return program.usage_error(error.what());
  } catch (const files::OutputFileError& error) {
    program.say("cannot write " + error.path() + ": " + error.what());
    return cli::kExitInputFailure;
  } catch (const std::bad_alloc&) {
    program.say("not enough memory to draw " + plot::input_name(options.input_path));
    return cli::kExitInputFailure;
  } catch (const cli::InputError& error) {
    program.say(error.what());
    return cli::kExitInputFailure;
  } catch (const std::runtime_error& error) {  // the drawing library's own faults
    program.say("cannot draw " + options.output_path + ": " + error.what());
    return cli::kExitInputFailure;
  }
  return cli::kExitSuccess;
}
