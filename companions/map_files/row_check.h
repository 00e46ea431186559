// The program's rows held against the stable diagram: every tie-line of every
// row classified, and the stable tie-lines a row misses.
#pragma once

#include <vector>

#include "equilibrium/phase_map.h"
#include "results/results_file.h"

namespace map_files {

enum class Verdict {
  Stable,      // within 1e-4 of a stable tie-line of the map
  Metastable,  // some phase lies below its tangent
  OutOfPlace,  // neither: not a common tangent of any two phases there
};

// One pair of a row, in the row's order; a lone last value has x_second NaN.
struct CheckedTieLine {
  double x_first = 0.0;
  double x_second = 0.0;
  Verdict verdict = Verdict::Stable;
};

struct RowCheck {
  double T = 0.0;
  std::vector<CheckedTieLine> tielines;
  std::vector<equilibrium::TieLine> missed;  // stable tie-lines at T that the row lacks
  bool agrees() const;
};

// One entry per row, in the rows' order.
std::vector<RowCheck> check_rows(const equilibrium::System& system, const std::vector<results::ResultRow>& rows);

}  // namespace map_files
