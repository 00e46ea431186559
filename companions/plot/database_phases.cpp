#include "plot/database_phases.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <exception>
#include <vector>

#include "cli/database_binary.h"
#include "cli/input_error.h"
#include "equilibrium/phase_curve.h"
#include "equilibrium/phase_model.h"
#include "equilibrium/tolerances.h"
#include "tdb/database_description.h"

namespace plot {

namespace {

// Tie-lines checked, spread over the map: enough to catch a database changed
// anywhere that shows, few enough to cost nothing beside the picture.
constexpr std::size_t kTieLinesChecked = 8;

// How far the tie-line's ends lie from one common tangent, in units of R·T:
// the tangent of an end whose phase is no single point, at the other end.
double tangent_miss(const equilibrium::PhaseMap& map, const equilibrium::TieLine& tie) {
  const equilibrium::Phase& a = map.system.phases.at(std::size_t(tie.phase_a - 1));
  const equilibrium::Phase& b = map.system.phases.at(std::size_t(tie.phase_b - 1));
  const auto curve_a = a.model->curve_at(tie.T);
  const auto curve_b = b.model->curve_at(tie.T);
  const auto at_a = equilibrium::Composition::from_x(tie.x_a);
  const auto at_b = equilibrium::Composition::from_x(tie.x_b);
  const bool a_point = a.model->is_point(), b_point = b.model->is_point();
  if (a_point && b_point) return 0.0;  // two compounds: any line through both is a tangent
  const auto& [side, side_at, other, other_at] =
      a_point ? std::tie(curve_b, at_b, curve_a, at_a) : std::tie(curve_a, at_a, curve_b, at_b);
  const double tangent = side->mu_A(side_at) * other_at.y + side->mu_B(side_at) * other_at.x;
  return std::abs(other->G(other_at) - tangent) / (a.model->gas_constant() * tie.T);
}

std::string kelvin_text(double T) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", T);
  return text;
}

}  // namespace

void restore_database_phases(equilibrium::PhaseMap& map, const std::string& input) {
  if (map.database.empty())
    throw cli::InputError(input, "the map names a database's phases but does not carry the database; map it again");
  std::vector<std::string> names;
  for (const equilibrium::Phase& phase : map.system.phases) names.push_back(phase.name);
  // The carried database is an input of its own, named after the map.
  const std::string carried = input + ": the database it carries";
  equilibrium::System system;
  try {
    system = cli::binary_system(
        carried,
        cli::select_binary(carried,
                           cli::read_database(carried, map.database, {map.pressure.value_or(tdb::kStandardPressure)}),
                           map.elements.at(0), map.elements.at(1), names));
  } catch (const cli::InputError&) {
    throw;
  } catch (const std::exception& error) {  // a fault of the map's phases the chain does not name
    throw cli::InputError(carried, error.what());
  }
  for (equilibrium::Phase& phase : map.system.phases) {
    for (const equilibrium::Phase& read : system.phases)
      if (read.name == phase.name) phase.model = read.model;
    if (!phase.model) throw cli::InputError(input, "the database it carries gives no phase " + phase.name);
  }
  // A database edited after the map was made would draw energies under a
  // diagram they contradict.
  const std::size_t count = map.tielines.size();
  for (std::size_t k = 0; k < std::min(count, kTieLinesChecked); ++k) {
    const equilibrium::TieLine& tie =
        map.tielines[count <= kTieLinesChecked ? k : k * (count - 1) / (kTieLinesChecked - 1)];
    const double miss = tangent_miss(map, tie);
    if (!(miss <= equilibrium::kCarriedTangent))
      throw cli::InputError(carried, "its energies contradict the map: the tie-line at " + kelvin_text(tie.T) +
                                         " K between " + map.system.phases[std::size_t(tie.phase_a - 1)].name +
                                         " and " + map.system.phases[std::size_t(tie.phase_b - 1)].name +
                                         " is no common tangent of them; map it again");
  }
}

}  // namespace plot
