// The runs on an answer file, and what they share with a database's.
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/input_error.h"
#include "cli/numbers.h"
#include "equilibrium/phase_mapping.h"
#include "files/fields.h"
#include "map/answer_file.h"
#include "map/check_report.h"
#include "map/grid_limits.h"
#include "map/map_tables.h"
#include "map/runs.h"
#include "map_files/map_json.h"
#include "map_files/row_check.h"
#include "results/results_file.h"

namespace mapcli {

namespace {

void apply_names_and_liquids(const Options& options, equilibrium::System& system) {
  const std::size_t n = system.phases.size();
  if (options.names) {
    const std::vector<std::string> names = files::split(*options.names, ',');
    if (names.size() != n)
      throw cli::UsageError("--names gives " + std::to_string(names.size()) + " names for " + std::to_string(n) +
                            " phases");
    for (std::size_t p = 0; p < n; ++p) {
      if (names[p].empty() || names[p].find_first_of(";\"\n\r") != std::string::npos)
        throw cli::UsageError("--names: \"" + names[p] +
                              "\" cannot name a phase (empty, or holding ; \" or a line end)");
      for (std::size_t q = 0; q < p; ++q)
        if (names[q] == names[p])
          throw cli::UsageError("--names: \"" + names[p] + "\" names both phase " + std::to_string(q + 1) +
                                " and phase " + std::to_string(p + 1));
      system.phases[p].name = names[p];
    }
  }
  if (!options.liquids) {
    if (n > 0) system.phases[0].liquid = true;
    return;
  }
  if (*options.liquids == "none") return;
  for (const std::string& part : files::split(*options.liquids, ',')) {
    const std::optional<int> number = cli::whole_number(part);
    if (!number || *number < 1 || std::size_t(*number) > n)
      throw cli::UsageError("--liquid: \"" + part + "\" is not a phase number from 1 to " + std::to_string(n));
    system.phases[std::size_t(*number - 1)].liquid = true;
  }
}

// The rows of --check: at least one, every one above 0 K.
std::vector<results::ResultRow> rows_to_check(const std::string& path) {
  const std::string name = cli::input_name(path);
  std::vector<results::ResultRow> rows;
  try {
    rows = results::parse_results(read_whole_file(path));
  } catch (const results::ResultsFileError& malformed) {
    throw cli::InputError(name, malformed.line(), malformed.what());
  }
  if (rows.empty()) throw cli::InputError(name, "no rows to check");
  for (const results::ResultRow& row : rows)
    if (!(row.temperature > 0.0))
      throw cli::InputError(name, row.line, "a row at " + shortest(row.temperature) + " K: temperatures lie above 0 K");
  return rows;
}

// The program writes rows only inside the answer file's range, with
// compositions between 0 and 1; a row outside either was made for another
// system. Returns the hint for the first such row, if any.
std::optional<std::string> foreign_row_hint(const std::string& path, const std::vector<results::ResultRow>& rows,
                                            const equilibrium::System& system) {
  const std::string after = ": the rows may come from another answer file";
  for (const results::ResultRow& row : rows) {
    const std::string name = cli::input_name(path);
    if (row.temperature < system.TLOW || row.temperature > system.THIGH)
      return cli::located(name, row.line,
                          "the row at " + shortest(row.temperature) + " K lies outside the answer file's range, " +
                              std::to_string(system.TLOW) + " to " + std::to_string(system.THIGH) + " K" + after);
    for (double x : row.values)
      if (std::isfinite(x) && (x < 0.0 || x > 1.0))
        return cli::located(
            name, row.line,
            "the composition " + shortest(x) + " at " + shortest(row.temperature) + " K lies outside 0 to 1" + after);
  }
  return std::nullopt;
}

equilibrium::Grid grid_of(const Options& options, const AnswerFile& answers) {
  const equilibrium::Grid grid{option_kelvin(options, options.from).value_or(answers.system.TLOW),
                               option_kelvin(options, options.to).value_or(answers.system.THIGH), options.step};
  return checked_grid(grid, cli::input_name(options.answer_path), answers.range_line);
}

}  // namespace

std::optional<double> option_kelvin(const Options& options, const std::optional<double>& T) {
  if (T) return options.units.kelvin(*T);
  return std::nullopt;
}

int answer(const Options& options, const equilibrium::System& system, const equilibrium::Grid& grid,
           const cli::Units& units, bool by_name) {
  if (options.check_path) throw cli::UsageError("--check is not asked with --at, --fractions or --scheil");
  if (options.json_path && options.questions.at.empty())
    throw cli::UsageError("--json answers --at; the paths are tables: --csv FILE");
  check_questions(options.questions, system, grid, units);
  const equilibrium::PhaseMap map = equilibrium::compute_map(system, grid);
  const Answer answer = answer_questions(options.questions, map, by_name, units);
  Outputs outputs;
  if (options.invariants_path) outputs.add(*options.invariants_path, invariants_csv(map, by_name, units));
  if (options.csv_path) outputs.add(*options.csv_path, answer.csv);
  if (options.json_path) outputs.add(*options.json_path, *answer.json);
  if (!options.csv_path && !options.json_path) outputs.add("-", answer.text);
  outputs.commit();
  return cli::kExitSuccess;
}

int write_map(const Options& options, const cli::Units& units, const equilibrium::PhaseMap& map, bool by_name,
              Outputs& outputs) {
  const bool table_asked = options.csv_path || options.invariants_path || options.json_path;
  for (const std::string& warning : left_out_warnings(map)) kProgram.say(warning);
  for (const std::string& warning : unsolved_warnings(map, by_name)) kProgram.say(warning);
  if (options.csv_path) outputs.add(*options.csv_path, tielines_csv(map, by_name, units));
  if (options.invariants_path) outputs.add(*options.invariants_path, invariants_csv(map, by_name, units));
  if (options.json_path) outputs.add(*options.json_path, map_files::to_json(map));
  if (!table_asked) outputs.add("-", tielines_csv(map, by_name, units));
  return equilibrium::complete(map) ? cli::kExitSuccess : cli::kExitIncomplete;
}

int run_answer_file(const Options& options, const std::string& contents) {
  const std::string name = cli::input_name(options.answer_path);
  if (options.elements || options.phases) throw cli::UsageError("--elements and --phases apply to databases only");
  if (options.units.weight_percent && !options.masses_given)
    throw cli::UsageError("--wt needs the molar masses: --masses MA,MB");
  AnswerFile answers;
  try {
    answers = read_answer_file(contents);
  } catch (const AnswerFileError& error) {
    throw cli::InputError(name, error.line(), error.what());
  }
  if (answers.system.phases.empty())
    throw cli::InputError(name, answers.phases_line, "no phases: a map needs one at least");
  apply_names_and_liquids(options, answers.system);
  const equilibrium::Grid grid = grid_of(options, answers);
  if (options.show) {
    write_standard_output(system_text(answers.system, grid));
    return cli::kExitSuccess;
  }

  if (options.questions.asked()) return answer(options, answers.system, grid, options.units, options.names.has_value());

  std::optional<std::string> report;
  bool agrees = true;
  bool map_complete = true;
  if (options.check_path) {
    const std::vector<results::ResultRow> rows = rows_to_check(*options.check_path);
    const std::vector<map_files::RowCheck> checks = map_files::check_rows(answers.system, rows);
    for (const map_files::RowCheck& check : checks) agrees = agrees && check.agrees();
    report = check_report(checks, answers.system);
    if (const auto hint = foreign_row_hint(*options.check_path, rows, answers.system)) kProgram.say(*hint);
  }

  Outputs outputs;
  const bool table_asked = options.csv_path || options.invariants_path || options.json_path;
  if (table_asked || !options.check_path) {
    map_complete = write_map(options, options.units, equilibrium::compute_map(answers.system, grid),
                             options.names.has_value(), outputs) == cli::kExitSuccess;
  }
  if (report) outputs.add("-", *report);
  outputs.commit();
  if (!agrees) return cli::kExitRowsDiffer;
  return map_complete ? cli::kExitSuccess : cli::kExitIncomplete;
}

}  // namespace mapcli
