// NATURAL_LOG: the natural logarithm in double.
//
// Method: the argument is checked first; a valid one goes to the C library's
// log.
//
// Special cases:
//   +0, -0             the report "run-time error M6202: MATH" / "- log: SING
//                      error" after an empty line, every unit closed, exit
//                      status 3
//   x < 0, -inf, NaN   the same with "run-time error M6201: MATH" / "- log:
//                      DOMAIN error"
//   +inf               +inf
//   1                  +0
//
// Accuracy: that of the C library's log in double (within one unit in the
// last place); the result is not rounded to 32 bits here, the caller rounds
// where it stores.
#include "numeric/natural_log.h"

#include <cmath>
#include <cstdint>

#include "os/run_end.h"

namespace numeric {

namespace {

constexpr const char* kSingReport = "\nrun-time error M6202: MATH\n- log: SING error\n";
constexpr const char* kDomainReport = "\nrun-time error M6201: MATH\n- log: DOMAIN error\n";
constexpr std::uint32_t kMathErrorStatus = 3;

}  // namespace

double NATURAL_LOG(double ARG) {
  if (ARG == 0.0) os::end_run(kMathErrorStatus, kSingReport);
  // Written as "not greater" so that a NaN, which compares unordered, is
  // refused together with the negative numbers.
  if (!(ARG > 0.0)) os::end_run(kMathErrorStatus, kDomainReport);
  return std::log(ARG);
}

}  // namespace numeric
