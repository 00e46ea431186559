// The boundary list of a temperature becomes its row: reversed duplicates
// blanked, zeros dropped.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "driver/row_reduction.h"
#include "numeric/float32.h"

namespace {

// The input boundary list, read in pairs, and the row expected once reversed duplicates are
// blanked and zeros dropped.
struct Case {
  const char* name;
  std::vector<float> bound;
  std::vector<float> row;
};

// Comparing bit patterns lets a NaN match itself and keeps 0.0 apart from -0.0, which == on floats
// would not.
std::vector<std::uint32_t> bits_of(const std::vector<float>& values) {
  std::vector<std::uint32_t> bits;
  for (float v : values) bits.push_back(std::bit_cast<std::uint32_t>(v));
  return bits;
}

TEST(RowReduction, BlanksReversedDuplicatesAndDropsZeros) {
  const float tol = numeric::kTolerance;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In the tolerance case, the second pair reversed matches the first except for 0 against tol. It
  // stays, and only its zero is dropped, so the comparison is strict.
  const Case cases[] = {
      {"no boundary", {}, {}},
      {"one pair is never compared", {0.3f, 0.7f}, {0.3f, 0.7f}},
      {"the same tie-line from its other end", {0.3f, 0.7f, 0.70004f, 0.30004f}, {0.3f, 0.7f}},
      {"a difference of exactly the tolerance is no duplicate", {tol, 0.25f, 0.25f, 0.0f}, {tol, 0.25f, 0.25f}},
      {"a repeat in the same order stays", {0.3f, 0.7f, 0.3f, 0.7f}, {0.3f, 0.7f, 0.3f, 0.7f}},
      {"a repeat in the same order goes when its values are close together",
       {0.5f, 0.50001f, 0.5f, 0.50001f},
       {0.5f, 0.50001f}},
      {"a pair that agrees at one end only stays", {0.3f, 0.7f, 0.7f, 0.31f}, {0.3f, 0.7f, 0.7f, 0.31f}},
      {"a blanked pair blanks a later pair near zero", {0.3f, 0.7f, 0.7f, 0.3f, 0.00001f, 0.00002f}, {0.3f, 0.7f}},
      {"every earlier pair is compared with every later one",
       {0.1f, 0.2f, 0.5f, 0.6f, 0.6f, 0.5f, 0.2f, 0.1f},
       {0.1f, 0.2f, 0.5f, 0.6f}},
      {"zeros go, and may leave a partner alone", {0.0f, 0.4f, -0.0f, 0.2f}, {0.4f, 0.2f}},
      {"a value that is not a number stays", {nan, 0.5f}, {nan, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto n = static_cast<std::int64_t>(c.bound.size());
    // Two spare slots past n hold nonzero values, so a routine reading beyond n would change the
    // row.
    driver::RealTable BOUND(n + 2), ROW(n + 2);
    for (std::int64_t k = 1; k <= n; ++k) BOUND(k) = c.bound[static_cast<std::size_t>(k - 1)];
    BOUND(n + 1) = 0.9f;  // beyond NBOUND: never read
    BOUND(n + 2) = 0.1f;
    // Blanking runs before compaction: compact_row copies the surviving values of BOUND(1..n) into
    // ROW in order and returns their count.
    driver::remove_reversed_duplicates(BOUND, n);
    const std::int64_t NROW = driver::compact_row(BOUND, n, ROW);
    std::vector<float> row;
    for (std::int64_t k = 1; k <= NROW; ++k) row.push_back(ROW(k));
    EXPECT_EQ(bits_of(c.row), bits_of(row));
  }
}

}  // namespace
