#include "plot/database_phases.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "equilibrium/binary_selection.h"
#include "equilibrium/database_system.h"
#include "plot/input_document.h"
#include "tdb/tdb_error.h"
#include "tdb/tdb_reader.h"

namespace plot {

void restore_database_phases(equilibrium::PhaseMap& map, const std::string& input) {
  if (map.database.empty())
    throw InputError(input + ": the map names a database's phases but does not carry the database; map it again");
  std::vector<std::string> names;
  for (const equilibrium::Phase& phase : map.system.phases) names.push_back(phase.name);
  equilibrium::System system;
  try {
    system = equilibrium::database_system(
        equilibrium::select_binary(tdb::read_tdb(map.database), map.elements.at(0), map.elements.at(1), names));
  } catch (const tdb::TdbError& error) {
    throw InputError(input + ": the database it carries, line " + std::to_string(error.line()) + ": " + error.what());
  } catch (const std::exception& error) {  // a selection or model the map's phases do not fit
    throw InputError(input + ": the database it carries: " + error.what());
  }
  for (equilibrium::Phase& phase : map.system.phases) {
    for (const equilibrium::Phase& read : system.phases)
      if (read.name == phase.name) phase.model = read.model;
    if (!phase.model) throw InputError(input + ": the database it carries gives no phase " + phase.name);
  }
}

}  // namespace plot
