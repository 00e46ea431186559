#include "cli/database_binary.h"

#include <algorithm>
#include <stdexcept>

#include "cli/input_error.h"
#include "equilibrium/database_system.h"
#include "tdb/tdb_error.h"
#include "tdb/tdb_reader.h"

namespace cli {

tdb::DatabaseDescription read_database(const std::string& input, std::string_view contents,
                                       const tdb::ReadOptions& options) {
  try {
    return tdb::read_tdb(contents, options);
  } catch (const tdb::TdbError& error) {
    std::string problem = error.what();
    for (std::size_t k = 1; k < error.faults().size(); ++k)
      problem += "\n" + located(input, error.faults()[k].line, error.faults()[k].message);
    if (error.faults().size() >= tdb::kMaxFaults)
      problem += "\n" + located(input, 0, "reading stopped after " + std::to_string(tdb::kMaxFaults) + " faults");
    throw InputError(input, error.line(), problem);
  }
}

std::vector<std::string> database_warnings(const std::string& input, const tdb::DatabaseDescription& database) {
  std::vector<std::string> lines;
  for (const tdb::ReadWarning& w : database.warnings) lines.push_back(located(input, w.line, "warning: " + w.message));
  return lines;
}

equilibrium::BinarySelection select_binary(const std::string& input, const tdb::DatabaseDescription& database,
                                           const std::string& A, const std::string& B,
                                           const std::optional<std::vector<std::string>>& only) {
  try {
    return equilibrium::select_binary(database, A, B, only);
  } catch (const equilibrium::SelectionError& error) {
    throw InputError(input, error.what());
  }
}

namespace {

bool holds(const tdb::PhaseDescription& phase, const std::string& element) {
  return std::any_of(phase.species.begin(), phase.species.end(), [&](const std::vector<std::string>& sublattice) {
    return std::find(sublattice.begin(), sublattice.end(), element) != sublattice.end();
  });
}

}  // namespace

equilibrium::System binary_system(const std::string& input, const equilibrium::BinarySelection& selection) {
  // Without a phase that holds B every phase would be a compound at x = 0,
  // and the diagram a fiction beyond it.
  if (!selection.phases.empty())
    for (const tdb::ElementDescription* element : {&selection.A, &selection.B})
      if (std::none_of(selection.phases.begin(), selection.phases.end(),
                       [&](const tdb::PhaseDescription& phase) { return holds(phase, element->name); }))
        throw InputError(input, "no phase of the binary holds " + element->name + ": " + selection.A.name + "-" +
                                    selection.B.name + " has no diagram to map");
  try {
    return equilibrium::database_system(selection);
  } catch (const std::invalid_argument& error) {
    throw InputError(input, error.what());
  }
}

}  // namespace cli
