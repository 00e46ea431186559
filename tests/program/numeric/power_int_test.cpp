// Whole powers of a 32-bit real: the zero test, the rounded reciprocal, the
// products kept in double, and the fatal zero-to-a-negative-power.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "numeric/power_int.h"
#include "os/run_end.h"
#include "os/standard_streams.h"

namespace {

struct Case {
  const char* name;
  float base;
  std::int32_t nexp;
  double power;  // bit for bit
};

TEST(PowerInt, FollowsTheConventionsOfEveryCase) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"zero to the zeroth power is 1", 0.0f, 0, 1.0},
      {"negative zero to the zeroth power is 1", -0.0f, 0, 1.0},
      {"a NaN to the zeroth power is 1", nan, 0, 1.0},
      {"an infinity to the zeroth power is 1", inf, 0, 1.0},
      {"zero to a positive power is 0, no error", 0.0f, 2, 0.0},
      {"negative zero keeps its sign on an odd power", -0.0f, 3, -0.0},
      {"a negative base keeps its sign on an odd power", -2.0f, 3, -8.0},
      {"x^1 is x", 0x1.99999ap-4f, 1, 0x1.99999ap-4},
      {"x^2 is the exact double product, not rounded to 32 bits", 0x1.99999ap-4f, 2, 0x1.47ae151eb852p-7},
      {"a square beyond the 32-bit range stays finite", 0x1.93e594p+99f, 2, 0x1.3e9e4eed0ec8p+199},
      {"0.5^-1 is 2", 0.5f, -1, 2.0},
      {"0.5^-2 is 4", 0.5f, -2, 4.0},
      {"3^-1 is 1/3 rounded to 32 bits", 3.0f, -1, 0x1.555556p-2},
      {"3^-2 is that rounded reciprocal squared", 3.0f, -2, 0x1.c71c738e38e4p-4},
      {"3^5 by binary exponentiation (1*3, then 3*81)", 3.0f, 5, 243.0},
      {"the most negative exponent is taken as its magnitude 2^31", -1.0f, std::numeric_limits<std::int32_t>::min(),
       1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double power = numeric::POWER_INT(c.base, c.nexp);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c.power), std::bit_cast<std::uint64_t>(power)) << power;
  }
}

// Stands in for the text layer's closing of the units: its mark after the
// report shows that the units are closed, and closed after the report.
void mark_units_closed() { os::write_all(os::kStandardError, "units closed\n", 13); }

TEST(PowerIntDeathTest, ZeroToANegativePowerEndsTheRunWithError696) {
  // 0xC00002B8: Linux shows the process the low 8 bits, 0xB8 = 184.
  const char* report = "^dorvan: severe \\(696\\): Real zero raised to negative power\n.*units closed\n$";
  const float zeros[] = {0.0f, -0.0f};
  const std::int32_t exponents[] = {-1, -2};
  for (float zero : zeros) {
    for (std::int32_t nexp : exponents) {
      SCOPED_TRACE(testing::Message() << zero << "^" << nexp);
      EXPECT_EXIT(
          {
            os::set_unit_closer(mark_units_closed);
            numeric::POWER_INT(zero, nexp);
          },
          ::testing::ExitedWithCode(184), report);
    }
  }
}

}  // namespace
