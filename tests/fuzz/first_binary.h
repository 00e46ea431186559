// A fuzzer's bytes as a database, cut down to the binary of its first two
// elements as phasediagram-map cuts it: the chain's own errors (a
// cli::InputError naming "db.tdb") pass through.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/database_binary.h"

namespace fuzzing {

struct Binary {
  equilibrium::BinarySelection selection;
  equilibrium::System system;
};

// Nothing for a database of fewer than two elements.
inline std::optional<Binary> first_binary(std::string_view text) {
  const tdb::DatabaseDescription db = cli::read_database("db.tdb", text);
  std::vector<std::string> atoms;
  for (const auto& e : db.elements)
    if (e.name != "VA" && e.name != "/-") atoms.push_back(e.name);
  if (atoms.size() < 2) return std::nullopt;
  Binary binary;
  binary.selection = cli::select_binary("db.tdb", db, atoms[0], atoms[1], std::nullopt);
  binary.system = cli::binary_system("db.tdb", binary.selection);
  return binary;
}

}  // namespace fuzzing
