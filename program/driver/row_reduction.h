// The boundary list of one temperature becomes its result row.
#pragma once

#include <cstdint>

#include "driver/tables.h"

namespace driver {

// Blanks (sets to 0.0) every later pair that is the reverse of an earlier one
// within the tolerance: the same tie-line reported by the phase at its other
// end. Differences are formed in double from the 32-bit values and compared
// strictly with the 32-bit 5e-05; blanked pairs stay in place and keep taking
// part as (0.0, 0.0).
void remove_reversed_duplicates(RealTable& BOUND, std::int64_t NBOUND);

// Copies every value of BOUND(1..NBOUND) that is not equal to 0.0 (so -0.0
// goes too, and a NaN stays) to ROW in order; returns NROW.
std::int64_t compact_row(const RealTable& BOUND, std::int64_t NBOUND, RealTable& ROW);

}  // namespace driver
