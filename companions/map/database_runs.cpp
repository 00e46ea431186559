// The runs on a database: one binary, or every pair of its elements.
#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "cli/database_binary.h"
#include "cli/exit_status.h"
#include "cli/input_error.h"
#include "equilibrium/database_system.h"
#include "equilibrium/phase_mapping.h"
#include "map/all_pairs.h"
#include "map/database_show.h"
#include "map/grid_limits.h"
#include "map/runs.h"
#include "tdb/tdb_reader.h"

namespace mapcli {

namespace {

equilibrium::Grid database_grid(const Options& options, const equilibrium::System& system) {
  equilibrium::Grid grid{option_kelvin(options, options.from).value_or(equilibrium::default_database_from()), 0.0,
                         options.step};
  grid.to = options.to ? options.units.kelvin(*options.to) : equilibrium::default_database_to(system);
  return checked_grid(grid, cli::input_name(options.answer_path), 0);
}

}  // namespace

int run_database(const Options& options, const std::string& contents) {
  if (options.names || options.liquids) throw cli::UsageError("--names and --liquid apply to answer files only");
  if (options.check_path) throw cli::UsageError("--check applies to answer files only");
  const std::string name = cli::input_name(options.answer_path);
  const equilibrium::BinarySelection selection =
      read_binary(name, contents, options.elements, options.phases, {options.pressure, options.strict});
  if (options.show) {
    write_standard_output(database_text(selection));
    return cli::kExitSuccess;
  }
  const equilibrium::System system = cli::binary_system(name, selection);
  if (system.phases.empty())
    throw cli::InputError(name, "no phase of the database takes " + selection.A.name + "-" + selection.B.name);
  // Weight percent takes the database's masses unless --masses names others.
  cli::Units units = options.units;
  if (units.weight_percent && !options.masses_given) {
    units.mass_A = selection.A.mass;
    units.mass_B = selection.B.mass;
    if (!(units.mass_A > 0.0 && units.mass_B > 0.0))
      throw cli::InputError(name, "the database gives no molar mass for " + selection.A.name + " or " +
                                      selection.B.name + "; --wt needs --masses MA,MB");
  }
  const equilibrium::Grid grid = database_grid(options, system);
  if (options.questions.asked()) return answer(options, system, grid, units, true);
  equilibrium::PhaseMap map = equilibrium::compute_map(system, grid);
  map.elements = {selection.A.name, selection.B.name};
  map.masses = {selection.A.mass, selection.B.mass};
  map.database = contents;
  if (options.pressure != tdb::kStandardPressure) map.pressure = options.pressure;
  map.left_out = equilibrium::missing_models(selection);
  Outputs outputs;
  const int status = write_map(options, units, map, true, outputs);
  outputs.commit();
  return status;
}

int run_all_pairs(const Options& options) {
  const std::string name = cli::input_name(options.answer_path);
  const std::string contents = read_whole_file(options.answer_path);
  if (!tdb::looks_like_tdb(contents))
    throw cli::UsageError("--all-pairs maps a database, but " + name + " is an answer file");
  AllPairsRequest request;
  request.folder = *options.all_pairs;
  request.pair.from = option_kelvin(options, options.from);
  request.pair.to = option_kelvin(options, options.to);
  request.pair.step = options.step;
  request.pair.units = options.units;
  request.pair.database_text = contents;
  if (options.pressure != tdb::kStandardPressure) request.pair.pressure = options.pressure;
  if (options.jobs) request.jobs = *options.jobs;
  request.pair_seconds = options.pair_seconds;
  const tdb::DatabaseDescription database = cli::read_database(name, contents, {options.pressure, options.strict});
  for (const std::string& warning : cli::database_warnings(name, database)) kProgram.say(warning);
  request.pairs = options.pairs ? named_pairs(database, *options.pairs) : element_pairs(database);
  if (options.phases) request.pair.phases = upper_case_list(*options.phases);
  // A phase missing from every pair is a mistake of the command line.
  for (const std::string& phase : request.pair.phases.value_or(std::vector<std::string>{}))
    if (std::none_of(database.phases.begin(), database.phases.end(), [&](const auto& p) { return p.name == phase; }))
      throw cli::InputError(name, "phase " + phase + " is not in the database");
  const AllPairsResult result =
      map_all_pairs(database, request, [](const std::string& message) { kProgram.say(message); });
  switch (result.outcome) {
    case AllPairsOutcome::complete:
      return cli::kExitSuccess;
    case AllPairsOutcome::incomplete:
      return cli::kExitIncomplete;
    case AllPairsOutcome::folder_unwritable:
      return cli::kExitFolderUnwritable;
    case AllPairsOutcome::interrupted:
      break;
  }
  // Ended as the signal would have ended it, once the folder says so.
  kProgram.say("interrupted by signal " + std::to_string(result.signal) +
               ": the index gives every pair not mapped as interrupted");
  std::signal(result.signal, SIG_DFL);
  std::raise(result.signal);
  return cli::kExitError;
}

}  // namespace mapcli
