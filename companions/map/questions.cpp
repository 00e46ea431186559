#include "map/questions.h"

#include "cli/command_line.h"
#include "cli/numbers.h"

#include <array>
#include <cmath>

#include "equilibrium/alloy_path.h"
#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_mapping.h"
#include "equilibrium/phase_model.h"
#include "equilibrium/point_equilibrium.h"
#include "equilibrium/scheil.h"
#include "map/map_tables.h"
#include "map/number_text.h"
#include "map/path_tables.h"
#include "map/point_report.h"
#include "map/series.h"
#include "map/survey_tables.h"

namespace mapcli {

namespace {

double number_in(const std::string& option, const std::string& text) {
  const std::optional<double> value = cli::finite_number(text);
  if (!value) throw cli::UsageError(option + ": \"" + text + "\" is not a number");
  return *value;
}

std::vector<std::string> two_parts(const std::string& option, const std::string& text, const char* what) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
    throw cli::UsageError(option + " " + text + ": give " + what);
  return {text.substr(0, comma), text.substr(comma + 1)};
}

struct Point {
  double T = 0.0;  // K
  double x = 0.0;  // mole fraction
};

double checked_composition(const std::string& option, const std::string& text, const cli::Units& units) {
  const double value = number_in(option, text);
  if (value < 0.0 || value > units.largest_composition())
    throw cli::UsageError(option + ": the composition " + text + " " + units.x_unit() + " is outside 0 to " +
                          shortest(units.largest_composition()));
  return units.mole_fraction(value);
}

// The points of one --at: a point, or a series in T or in x (or both).
std::vector<Point> checked_points(const std::string& text, const equilibrium::Grid& grid, const cli::Units& units) {
  const std::vector<std::string> parts =
      two_parts("--at", text, "T,x: a temperature and a composition, either may be a series FROM:TO:STEP");
  const std::string option = "--at " + text;
  std::vector<Point> points;
  const std::vector<double> xs = series_values(option, parts[1]);
  for (const double T : series_values(option, parts[0]))
    for (const double x : xs) points.push_back({checked_kelvin(option, T, grid, units), checked_x(option, x, units)});
  if (points.size() > kMostSeriesValues)
    throw cli::UsageError(option + ": more than " + std::to_string(kMostSeriesValues) + " points");
  return points;
}

// The compositions --activities runs across: 0 to 1 by 0.01, or 0 to 100 wt%
// by 1.
constexpr int kActivitySteps = 100;

std::vector<double> activity_temperatures(const std::string& text, const equilibrium::Grid& grid,
                                          const cli::Units& units) {
  std::vector<double> temperatures;
  for (const double T : series_values("--activities", text))
    temperatures.push_back(checked_kelvin("--activities", T, grid, units));
  return temperatures;
}

std::vector<double> liquidus_compositions(const std::vector<std::string>& texts, const cli::Units& units) {
  std::vector<double> xs;
  for (const std::string& text : texts)
    for (const double x : series_values("--liquidus", text)) xs.push_back(checked_x("--liquidus", x, units));
  return xs;
}

int phase_named(const std::string& text, const equilibrium::System& system) {
  for (std::size_t p = 0; p < system.phases.size(); ++p)
    if (system.phases[p].name == text) return int(p + 1);
  const std::optional<int> number = cli::whole_number(text);
  if (number && *number >= 1 && std::size_t(*number) <= system.phases.size()) return *number;
  // A database's phases have the names it gives them; an answer file's, those of --names.
  const std::string names = equilibrium::named_by_database(system)
                                ? "a phase's name as the database writes it, such as " + system.phases.front().name
                                : "a name from --names";
  throw cli::UsageError("--reference: no phase is named \"" + text + "\" (give " + names + ", or a number from 1 to " +
                        std::to_string(system.phases.size()) + ")");
}

// A database phase may not reach a pure component (a compound, a phase with
// a sublattice of one element): it has no energy there to measure an
// activity against.
void check_holds_pure(const equilibrium::System& system, int phase, double x, const char* component) {
  const equilibrium::CompositionRange held = equilibrium::phase_model(system.phases[std::size_t(phase - 1)])->range();
  if (held.from <= x && x <= held.to) return;
  const std::string range = held.from == held.to
                                ? "it is a compound at x = " + shortest(held.from)
                                : "its x runs from " + shortest(held.from) + " to " + shortest(held.to);
  throw cli::UsageError("--reference: " + system.phases[std::size_t(phase - 1)].name + " holds no pure " + component +
                        ": " + range);
}

std::array<int, 2> checked_reference(const std::string& text, const equilibrium::System& system) {
  const std::vector<std::string> parts = two_parts("--reference", text, "PHASE_A,PHASE_B");
  const std::array<int, 2> reference{phase_named(parts[0], system), phase_named(parts[1], system)};
  check_holds_pure(system, reference[0], 0.0, "A");
  check_holds_pure(system, reference[1], 1.0, "B");
  return reference;
}

}  // namespace

double checked_kelvin(const std::string& option, double T, const equilibrium::Grid& grid, const cli::Units& units) {
  const double kelvin = units.kelvin(T);
  if (kelvin < grid.from || kelvin > grid.to)
    throw cli::UsageError(option + ": " + readable(T, 10) + " " + units.T_unit() + " is outside the map's range, " +
                          readable(units.temperature(grid.from), 10) + " to " +
                          readable(units.temperature(grid.to), 10) + " " + units.T_unit());
  return kelvin;
}

double checked_x(const std::string& option, double value, const cli::Units& units) {
  if (value < 0.0 || value > units.largest_composition())
    throw cli::UsageError(option + ": the composition " + readable(value, 10) + " " + units.x_unit() +
                          " is outside 0 to " + shortest(units.largest_composition()));
  return units.mole_fraction(value);
}

void check_questions(const Questions& questions, const equilibrium::System& system, const equilibrium::Grid& grid,
                     const cli::Units& units) {
  const int kinds = int(!questions.at.empty()) + int(questions.fractions.has_value()) +
                    int(questions.scheil.has_value()) + int(!questions.liquidus.empty()) +
                    int(questions.activities.has_value());
  if (kinds > 1)
    throw cli::UsageError(
        "--at, --activities, --fractions, --scheil and --liquidus are separate questions: ask one at a time");
  if (questions.reference && questions.at.empty() && !questions.activities)
    throw cli::UsageError("--reference goes with --at or --activities");
  for (const std::string& text : questions.at) checked_points(text, grid, units);
  if (questions.activities) activity_temperatures(*questions.activities, grid, units);
  liquidus_compositions(questions.liquidus, units);
  if (questions.reference) checked_reference(*questions.reference, system);
  if (questions.fractions) checked_composition("--fractions", *questions.fractions, units);
  if (questions.scheil) checked_composition("--scheil", *questions.scheil, units);
}

Answer answer_questions(const Questions& questions, const equilibrium::PhaseMap& map, bool by_name,
                        const cli::Units& units) {
  check_questions(questions, map.system, map.grid, units);
  equilibrium::EnvelopeSolver solver(map.system);
  const equilibrium::PointCalculator calculator(solver, map.invariants);
  Answer answer;
  if (!questions.at.empty()) {
    std::optional<std::array<int, 2>> reference;
    if (questions.reference) reference = checked_reference(*questions.reference, map.system);
    std::vector<equilibrium::PointEquilibrium> points;
    for (const std::string& text : questions.at)
      for (const Point& p : checked_points(text, map.grid, units)) points.push_back(calculator.at(p.T, p.x, reference));
    answer.text = points_text(points, map.system, units);
    answer.csv = points_csv(points, map.system, by_name, units);
    answer.json = points_json(points, map.system, units);
    return answer;
  }
  if (questions.activities) {
    std::optional<std::array<int, 2>> reference;
    if (questions.reference) reference = checked_reference(*questions.reference, map.system);
    std::vector<equilibrium::PointEquilibrium> points;
    for (const double T : activity_temperatures(*questions.activities, map.grid, units))
      for (int k = 0; k <= kActivitySteps; ++k)
        points.push_back(
            calculator.at(T, units.mole_fraction(units.largest_composition() * k / kActivitySteps), reference));
    answer.text = activities_text(points, map.system, units);
    answer.csv = activities_csv(points, map.system, by_name, units);
    return answer;
  }
  const std::vector<double> temperatures = equilibrium::grid_temperatures(map.grid);
  if (!questions.liquidus.empty()) {
    std::vector<std::pair<double, MeltingRange>> ranges;
    for (const double x : liquidus_compositions(questions.liquidus, units))
      ranges.emplace_back(x, melting_range(calculator, map.invariants, x, temperatures));
    answer.text = liquidus_text(ranges, map.system, units);
    answer.csv = liquidus_csv(ranges, map.system, by_name, units);
    return answer;
  }
  if (questions.fractions) {
    const double x = checked_composition("--fractions", *questions.fractions, units);
    const auto rows = equilibrium::equilibrium_path(calculator, map.invariants, x, temperatures);
    answer.text = fractions_text(rows, map.system, x, units);
    answer.csv = fractions_csv(rows, map.system, x, by_name, units);
  } else {
    const double x = checked_composition("--scheil", *questions.scheil, units);
    const auto rows = equilibrium::scheil_path(calculator, map.invariants, x, temperatures);
    answer.text = scheil_text(rows, map.system, x, units);
    answer.csv = scheil_csv(rows, map.system, x, by_name, units);
  }
  return answer;
}

}  // namespace mapcli
