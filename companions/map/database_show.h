// A binary taken from a database, as text for a person to check: the
// elements with their masses, every phase with its sublattices, model and
// parameters, and every phase left out with the reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "equilibrium/binary_selection.h"
#include "tdb/tdb_reader.h"

namespace mapcli {

std::string database_text(const equilibrium::BinarySelection& selection);

// A comma list of names in capitals, as the database keeps them.
std::vector<std::string> upper_case_list(const std::string& list);

// The binary named by `elements` ("CU,MG", any case; A first) and `phases`
// (a comma list, or all) from the database `contents` read from `path`.
// Throws cli::InputError for a database that cannot be read or lacks what is
// named, cli::UsageError for --elements missing or not two names. The
// reader's warnings go to standard error.
equilibrium::BinarySelection read_binary(const std::string& path, std::string_view contents,
                                         const std::optional<std::string>& elements,
                                         const std::optional<std::string>& phases, const tdb::ReadOptions& read);

}  // namespace mapcli
