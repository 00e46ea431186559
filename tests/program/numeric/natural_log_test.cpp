// The logarithm of the ideal-mixing terms: its values, and the two reports
// that end the run on an argument outside its domain.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numeric/natural_log.h"
#include "os/run_end.h"
#include "os/standard_streams.h"

namespace {

TEST(NaturalLog, GivesTheDoubleLogarithmUnrounded) {
  EXPECT_EQ(0.0, numeric::NATURAL_LOG(1.0));
  EXPECT_EQ(std::numeric_limits<double>::infinity(), numeric::NATURAL_LOG(std::numeric_limits<double>::infinity()));
  // 1 - x for x = 0.1f, as the model passes it: a double argument, and a
  // result that a 32-bit rounding would change.
  const double arg = 1.0 - static_cast<double>(0.1f);
  EXPECT_EQ(std::log(arg), numeric::NATURAL_LOG(arg));
  EXPECT_NE(static_cast<double>(static_cast<float>(std::log(arg))), numeric::NATURAL_LOG(arg));
}

void mark_units_closed() { os::write_all(os::kStandardError, "units closed\n", 13); }

struct Case {
  const char* name;
  double arg;
  const char* report;  // the whole standard error stream, units closed last
};

TEST(NaturalLogDeathTest, ArgumentsOutsideTheDomainEndTheRunWithStatus3) {
  const char* sing = "^\nrun-time error M6202: MATH\n- log: SING error\nunits closed\n$";
  const char* domain = "^\nrun-time error M6201: MATH\n- log: DOMAIN error\nunits closed\n$";
  const Case cases[] = {
      {"zero", 0.0, sing},
      {"negative zero", -0.0, sing},
      {"minus one", -1.0, domain},
      {"the smallest negative number", -std::numeric_limits<double>::denorm_min(), domain},
      {"negative infinity", -std::numeric_limits<double>::infinity(), domain},
      {"a NaN", std::numeric_limits<double>::quiet_NaN(), domain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          os::set_unit_closer(mark_units_closed);
          numeric::NATURAL_LOG(c.arg);
        },
        ::testing::ExitedWithCode(3), c.report);
  }
}

}  // namespace
