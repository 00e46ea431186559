// POWER_INT: a 32-bit real raised to a 32-bit integer power.
//
// Method: a zero base is settled first (x^0 = 1 for every x, 0^n = 0 for
// n > 0, 0^n for n < 0 is fatal). For a negative exponent the base is replaced
// by its reciprocal, rounded to 32 bits, and the exponent by its magnitude.
// The power is then formed by binary exponentiation from the lowest bit:
// result = 1, p = base; for each bit of the exponent, multiply the result by
// p when the bit is set, stop after the highest bit, otherwise square p. All
// products are carried in double.
//
// Special cases:
//   x^0          = 1 for every x, a zero, an infinity and a NaN included
//   (+-0)^n, n>0 = +-0 as the products give it, no error
//   (+-0)^n, n<0 = severe error 696, "Real zero raised to negative power";
//                  the run ends with status 0xC00002B8 after every unit is
//                  closed, nothing is returned
//   x^-2147483648: the magnitude 2^31 is taken as an unsigned count, so the
//                  result is (1/x)^(2^31) like any other negative power
//
// Accuracy: x^1 = x and x^2 = x*x are exact (a product of two 24-bit
// significands fits in 53 bits); x^-1 is 1/x rounded once to 32 bits and
// x^-2 that value squared exactly. Higher powers carry one double rounding
// per product.
#include "numeric/power_int.h"

#include "numeric/float32.h"
#include "os/run_end.h"

namespace numeric {

double POWER_INT(float BASE, std::int32_t NEXP) {
  if (BASE == 0.0f) {
    if (NEXP == 0) return 1.0;
    if (NEXP < 0) os::severe_error(696, "Real zero raised to negative power", 0);
  }
  if (NEXP == 0) return 1.0;

  float base = BASE;
  // The magnitude as an unsigned count, so that -2^31 needs no special case.
  std::uint32_t count = static_cast<std::uint32_t>(NEXP);
  if (NEXP < 0) {
    base = to_f32(1.0 / static_cast<double>(BASE));
    count = 0u - count;
  }

  double result = 1.0;
  double p = static_cast<double>(base);
  for (;;) {
    if ((count & 1u) != 0u) result = result * p;
    count >>= 1;
    if (count == 0u) break;
    p = p * p;
  }
  return result;
}

}  // namespace numeric
