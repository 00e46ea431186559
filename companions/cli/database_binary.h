// From a database's text to the system of one of its binaries, in three steps
// that every companion takes alike: read the database, choose the binary and
// its phases, form each phase's G. A fault at any step is an InputError that
// names `input`, the database as the user knows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "equilibrium/binary_selection.h"
#include "equilibrium/phase_map.h"
#include "tdb/database_description.h"
#include "tdb/tdb_reader.h"

namespace cli {

// The database in `contents`; "INPUT:LINE: what is wrong" when malformed,
// one such line per fault the reader found.
tdb::DatabaseDescription read_database(const std::string& input, std::string_view contents,
                                       const tdb::ReadOptions& options = {});

// The reader's warnings about `database`, each "INPUT:LINE: warning: ...".
std::vector<std::string> database_warnings(const std::string& input, const tdb::DatabaseDescription& database);

// The binary A-B, only the phases `only` names when given; "INPUT: what is
// wrong" for an element or phase the database lacks.
equilibrium::BinarySelection select_binary(const std::string& input, const tdb::DatabaseDescription& database,
                                           const std::string& A, const std::string& B,
                                           const std::optional<std::vector<std::string>>& only);

// The system the map takes; "INPUT: what is wrong" for a phase the models
// cannot take, or for an element that no phase of the selection holds.
equilibrium::System binary_system(const std::string& input, const equilibrium::BinarySelection& selection);

}  // namespace cli
