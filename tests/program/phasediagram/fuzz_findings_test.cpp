// What the fuzzers found, end to end: each input that once went wrong, with
// what the program must do with it now. The sanitizer build of this test is
// what catches undefined behaviour again.
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

TEST(FuzzFindings, ARangeThatWrapsPastTheLargestIntegerGoesOnFromTheSmallest) {
  // 2147483647 - (-2147483648) + 1 is 2 in 32-bit arithmetic: two temperatures,
  // the second one past the largest integer.
  e2e::ProgramRun run = e2e::run_program("0\n2147483647 -2147483648\n");
  EXPECT_EQ("", run.err);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("  2.1474836E+09\r\n -2.1474836E+09\r\n", run.data_txt.value_or("<missing>"));
}

}  // namespace
