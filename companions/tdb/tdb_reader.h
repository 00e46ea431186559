// Reading a thermodynamic database in TDB form into plain data. Names are
// read without regard to case and kept in capitals. A file with faults is
// refused with a TdbError listing them all (up to kMaxFaults), each naming
// its line and, inside an expression, its column; notes that do not stop the
// reading are the description's warnings.
#pragma once

#include <string_view>

#include "tdb/database_description.h"
#include "tdb/tdb_error.h"

namespace tdb {

inline constexpr std::size_t kMaxFaults = 20;

struct ReadOptions {
  double pressure = kStandardPressure;  // P in expressions, Pa
  bool strict = false;                  // warnings are faults
};

DatabaseDescription read_tdb(std::string_view contents, const ReadOptions& options = {});

// Whether `contents` is a TDB database rather than an answer file: its first
// word outside comments is a TDB keyword, or it opens with a '$' comment.
bool looks_like_tdb(std::string_view contents);

// The keyword a parameter of `quantity` is written with: "G", "TC", ...
std::string_view quantity_keyword(PhaseQuantity quantity);

}  // namespace tdb
