#include "map/pair_map.h"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>

#include "cli/database_binary.h"
#include "cli/input_error.h"
#include "equilibrium/database_system.h"
#include "map_files/map_json.h"
#include "equilibrium/phase_mapping.h"
#include "map/grid_limits.h"
#include "map/map_tables.h"

namespace mapcli {

namespace {

// What ends one pair; the index shows its message as the pair's failure.
class PairFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

equilibrium::Grid pair_grid(const PairRequest& request, const equilibrium::System& system) {
  const equilibrium::Grid grid{request.from.value_or(equilibrium::default_database_from()),
                               request.to ? *request.to : equilibrium::default_database_to(system), request.step};
  // As many temperatures as one map of the command line takes; the index
  // names the pair, so the message needs no file.
  try {
    return checked_grid(grid, "", 0);
  } catch (const cli::InputError& error) {
    throw PairFault{error.problem()};
  }
}

// Each phase left out of a binary that has none, so the index says why.
std::string no_phase_message(const equilibrium::BinarySelection& selection) {
  std::string message = "no phase of the database takes " + selection.A.name + "-" + selection.B.name;
  std::string reasons;
  for (const equilibrium::LeftOutPhase& phase : selection.left_out)
    reasons += (reasons.empty() ? "" : "; ") + phase.name + ": " + phase.reason;
  return reasons.empty() ? message : message + " (" + reasons + ")";
}

void map_into(const tdb::DatabaseDescription& database, const PairRequest& request, PairMap& pair) {
  equilibrium::BinarySelection selection;
  equilibrium::System system;
  // The index names the pair; its messages need no file.
  try {
    selection = cli::select_binary("", database, pair.A, pair.B, request.phases);
    system = cli::binary_system("", selection);
  } catch (const cli::InputError& error) {
    throw PairFault{error.problem()};
  }
  if (system.phases.empty()) throw PairFault{no_phase_message(selection)};
  cli::Units units = request.units;
  if (units.weight_percent) {
    units.mass_A = selection.A.mass;
    units.mass_B = selection.B.mass;
    if (!(units.mass_A > 0.0 && units.mass_B > 0.0))
      throw PairFault{"the database gives no molar mass for " + pair.A + " or " + pair.B + ", which --wt needs"};
  }

  equilibrium::PhaseMap map = equilibrium::compute_map(system, pair_grid(request, system));
  map.elements = {selection.A.name, selection.B.name};
  map.masses = {selection.A.mass, selection.B.mass};
  map.database = request.database_text;
  map.pressure = request.pressure;
  map.left_out = equilibrium::missing_models(selection);
  for (const equilibrium::Phase& phase : system.phases) pair.phases.push_back(phase.name);
  pair.invariants = std::size_t(std::count_if(map.invariants.begin(), map.invariants.end(), [](const auto& point) {
    return point.kind != equilibrium::InvariantKind::Unsolved;
  }));
  pair.boundaries = !map.tielines.empty();
  pair.messages = left_out_warnings(map);
  for (std::string& warning : unsolved_warnings(map, true)) pair.messages.push_back(std::move(warning));
  pair.status = equilibrium::complete(map) ? PairStatus::ok : PairStatus::incomplete;
  pair.json = map_files::to_json(map);
  pair.invariants_csv = invariants_csv(map, true, units);
}

}  // namespace

PairMap map_pair(const tdb::DatabaseDescription& database, const std::string& A, const std::string& B,
                 const PairRequest& request) {
  PairMap pair;
  pair.A = A;
  pair.B = B;
  // A pair that fails keeps its names and the one message, nothing mapped.
  const auto failed = [&](const std::string& message) {
    pair = PairMap();
    pair.A = A;
    pair.B = B;
    pair.messages = {message};
  };
  try {
    map_into(database, request, pair);
  } catch (const std::bad_alloc&) {
    failed("not enough memory");
  } catch (const std::exception& error) {
    failed(error.what());  // a fault of this pair or a solver's error ends this pair only
  }
  return pair;
}

}  // namespace mapcli
