// Reading a thermodynamic database in TDB form into plain data. Names are
// read without regard to case and kept in capitals. Every failure is a
// TdbError naming the line of the record that holds the fault.
#pragma once

#include <string_view>

#include "tdb/database_description.h"
#include "tdb/tdb_error.h"

namespace tdb {

DatabaseDescription read_tdb(std::string_view contents);

// Whether `contents` is a TDB database rather than an answer file: its first
// word outside comments is a TDB keyword, or it opens with a '$' comment.
bool looks_like_tdb(std::string_view contents);

}  // namespace tdb
