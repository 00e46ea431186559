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
#include "plot/font_caches.h"
#include "plot/input_document.h"
#include "plot/map_picture.h"
#include "plot/picture_file.h"
#include "plot/plot_command_line.h"
#include "plot/rows_diagram.h"

namespace {

using plot::Options;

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
    if (options.plot.axes.weight_percent && !options.masses_given) throw cli::UsageError(plot::kMissingMasses);
    plot::PlotOptions plot = options.plot;
    plot.axes.window = options.composition_range;
    return plot::render_rows(*rows, plot, options.format);
  }
  return plot::draw_phase_map(std::move(std::get<equilibrium::PhaseMap>(drawable)), options,
                              [](const std::string& warning) { plot::kProgram.say(warning); });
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
