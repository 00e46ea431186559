#include "plot/map_picture.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "cli/input_error.h"
#include "plot/database_phases.h"
#include "plot/input_document.h"
#include "plot/map_diagram.h"
#include "plot/map_thinning.h"
#include "plot/map_window.h"
#include "plot/question_pictures.h"
#include "plot/rows_diagram.h"

namespace plot {

std::string draw_phase_map(equilibrium::PhaseMap input, const Options& options,
                           const std::function<void(const std::string&)>& say) {
  // A map denser than any page shows is thinned, and the user told so.
  ThinnedMap thinned = thin_map(std::move(input));
  if (thinned.thinned()) {
    say(cli::located(input_name(options.input_path), 0, "too dense to draw whole: " + thinning_note(thinned)));
  }
  equilibrium::PhaseMap& map = thinned.map;
  PlotOptions plot = options.plot;
  if (map.elements.size() == 2) {
    if (!options.components_given) {
      plot.axes.component_a = map.elements[0];
      plot.axes.component_b = map.elements[1];
    }
    if (!options.masses_given && plot.axes.weight_percent) {
      // The map's masses are a stranger's numbers, held to what --masses is.
      const double A = map.masses[0], B = map.masses[1];
      if (!(A > 0.0 && B > 0.0) || masses_too_far_apart(A, B))
        throw cli::InputError(
            input_name(options.input_path),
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
  const bool path = options.question && (options.question->kind == QuestionKind::Fractions ||
                                         options.question->kind == QuestionKind::Scheil);
  if (options.temperature_range && !path) {
    map = cropped_map(std::move(map), {plot.axes.kelvin(options.temperature_range->first),
                                       plot.axes.kelvin(options.temperature_range->second)});
    if (!(map.grid.from < map.grid.to))
      throw cli::UsageError("--trange: the map holds no temperature between its two ends");
  } else if (!options.question && !options.rows_path) {
    if (const auto window = above_liquidus(map)) map = cropped_map(std::move(map), *window);
  }
  // The database's phases are checked against the map's own tie-lines,
  // before a window of compositions cuts them.
  if (options.question && !map.elements.empty()) restore_database_phases(map, input_name(options.input_path));
  if (options.composition_range && !path) {
    plot.axes.window = options.composition_range;
    map = cropped_compositions(std::move(map), plot.axes.mole_fraction(options.composition_range->low),
                               plot.axes.mole_fraction(options.composition_range->high));
  }
  if (options.question) return render_question(*options.question, map, plot, options.title_given, options.format);
  if (!options.rows_path) return render_map(map, nullptr, plot, options.format);
  // Rows of temperatures alone are drawn too: the check's summary tells what
  // they missed. Rows the map cannot hold are drawn with a warning.
  const std::vector<results::ResultRow> rows =
      parse_rows_over_map(read_input(*options.rows_path), input_name(*options.rows_path));
  if (const std::size_t beyond = rows_beyond_map(map, rows)) {
    say(cli::located(input_name(*options.rows_path), 0, rows_warning(beyond, rows.size())));
  }
  return render_map(map, &rows, plot, options.format);
}

}  // namespace plot
