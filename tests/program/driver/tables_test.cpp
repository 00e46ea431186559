// The driver's table sizes for a number of phases.
#include <gtest/gtest.h>

#include "driver/tables.h"

namespace {

TEST(Tables, FactorialWrapsInThirtyTwoBitsAndBoundariesAreSizedByWhatTheyHold) {
  struct Case {
    std::int32_t nphase;
    std::int32_t nfact;
    std::int64_t phases;
    std::int64_t boundary;
  };
  // boundary is 2 * n * (n - 1), for example 2 * 13 * 12 = 312. Non-positive counts give 1 for the
  // factorial and empty tables, and 13! = 6227020800 is kept modulo 2^32.
  const Case cases[] = {
      {-5, 1, 0, 0},
      {0, 1, 0, 0},
      {1, 1, 1, 0},
      {2, 2, 2, 4},
      {3, 6, 3, 12},
      {12, 479001600, 12, 264},
      {13, 1932053504, 13, 312},  // 13! wraps
      {2147483647, 0, 2147483647, 2 * 2147483647LL * 2147483646LL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nphase);
    // The factorial is checked only for small counts; the largest case tests just the extents,
    // whose boundary needs 64 bits.
    if (c.nphase < 100) {
      EXPECT_EQ(c.nfact, driver::factorial_wrapping(c.nphase));
    }
    const driver::TableExtents extents = driver::table_extents(c.nphase);
    EXPECT_EQ(c.phases, extents.phases);
    EXPECT_EQ(c.boundary, extents.boundary);
  }
}

}  // namespace
