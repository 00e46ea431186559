#include "plot/database_phases.h"

#include <exception>
#include <vector>

#include "cli/database_binary.h"
#include "cli/input_error.h"

namespace plot {

void restore_database_phases(equilibrium::PhaseMap& map, const std::string& input) {
  if (map.database.empty())
    throw cli::InputError(input, "the map names a database's phases but does not carry the database; map it again");
  std::vector<std::string> names;
  for (const equilibrium::Phase& phase : map.system.phases) names.push_back(phase.name);
  // The carried database is an input of its own, named after the map.
  const std::string carried = input + ": the database it carries";
  equilibrium::System system;
  try {
    system = cli::binary_system(carried, cli::select_binary(carried, cli::read_database(carried, map.database),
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
}

}  // namespace plot
