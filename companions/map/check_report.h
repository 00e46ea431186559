// The report of --check: one line for each row that differs from the map,
// then a summary.
#pragma once

#include <string>
#include <vector>

#include "map_files/row_check.h"

namespace mapcli {

// Lines such as
//   455 K: 0.746587 0.297963 stable; 0.752981 0.980146 metastable; missed phase 2 0.2984985 + phase 2 0.8
// and last
//   checked 211 rows: 200 agree, 11 differ; tie-lines 300 stable, 5 metastable, 2 out of place, 12 missed
std::string check_report(const std::vector<map_files::RowCheck>& checks, const equilibrium::System& system);

}  // namespace mapcli
