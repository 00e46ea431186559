#include "cli/database_binary.h"

#include <stdexcept>

#include "cli/input_error.h"
#include "equilibrium/database_system.h"
#include "tdb/tdb_error.h"
#include "tdb/tdb_reader.h"

namespace cli {

tdb::DatabaseDescription read_database(const std::string& input, std::string_view contents) {
  try {
    return tdb::read_tdb(contents);
  } catch (const tdb::TdbError& error) {
    throw InputError(input, error.line(), error.what());
  }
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

equilibrium::System binary_system(const std::string& input, const equilibrium::BinarySelection& selection) {
  try {
    return equilibrium::database_system(selection);
  } catch (const std::invalid_argument& error) {
    throw InputError(input, error.what());
  }
}

}  // namespace cli
