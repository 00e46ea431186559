/*
 * Turns one temperature's boundary pairs into its row. Reversed repeats are blanked in place, and
 * then every non-zero value is copied forward.
 */
#include "driver/row_reduction.h"

#include <cmath>

#include "numeric/float32.h"

namespace driver {

namespace {

bool within_tolerance(float a, float b) {
  return std::fabs(static_cast<double>(a) - static_cast<double>(b)) < static_cast<double>(numeric::kTolerance);
}

}  // namespace

void remove_reversed_duplicates(RealTable& BOUND, std::int64_t NBOUND) {
  // k = 1, 3, ... for (NBOUND - 2) / 2 passes; m = k + 3, k + 5, ... for
  // (NBOUND - k - 1) / 2 passes (the divisions truncate).
  for (std::int64_t pass = 0; pass < (NBOUND - 2) / 2; ++pass) {
    const std::int64_t k = 1 + 2 * pass;
    for (std::int64_t later = 0; later < (NBOUND - k - 1) / 2; ++later) {
      const std::int64_t m = k + 3 + 2 * later;
      // Compares the pair (k, k+1) with the reversed pair (m, m-1). For NBOUND = 8 there are three
      // passes: k = 1 checks m = 4, 6, 8; k = 3 checks m = 6, 8; and k = 5 checks m = 8.
      if (within_tolerance(BOUND(k), BOUND(m)) && within_tolerance(BOUND(k + 1), BOUND(m - 1))) {
        BOUND(m - 1) = 0.0f;
        BOUND(m) = 0.0f;
      }
    }
  }
}

std::int64_t compact_row(const RealTable& BOUND, std::int64_t NBOUND, RealTable& ROW) {
  std::int64_t NROW = 0;
  for (std::int64_t k = 1; k <= NBOUND; ++k) {
    // Blanked duplicates are dropped here, and so is any boundary that is genuinely 0.0.
    if (BOUND(k) != 0.0f) {
      NROW += 1;
      ROW(NROW) = BOUND(k);
    }
  }
  return NROW;
}

}  // namespace driver
