// The shipped databases, read and cut down to a binary as phasediagram-map
// does.
#pragma once

#include <stdexcept>
#include <string>

#include "equilibrium/binary_selection.h"
#include "equilibrium/database_system.h"
#include "source_file.h"
#include "tdb/tdb_reader.h"

namespace maptest {

inline std::string example_database_text(const std::string& file) {
  return test_support::source_file("examples/databases/" + file);
}

// `text` is a whole database; A is the first element named.
inline equilibrium::System database_system_of(const std::string& text, const std::string& A, const std::string& B) {
  return equilibrium::database_system(equilibrium::select_binary(tdb::read_tdb(text), A, B));
}

inline equilibrium::System example_database(const std::string& file, const std::string& A, const std::string& B) {
  return database_system_of(example_database_text(file), A, B);
}

// A phase of a test's own database, by name; a name it lacks is the test's fault.
inline const tdb::PhaseDescription& phase_named(const equilibrium::BinarySelection& selection,
                                                const std::string& name) {
  for (const tdb::PhaseDescription& phase : selection.phases)
    if (phase.name == name) return phase;
  throw std::runtime_error("no phase " + name);
}

}  // namespace maptest
