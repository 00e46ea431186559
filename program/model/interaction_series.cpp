// The interaction series Omega, Omega' and Omega'' of one phase.
//
// Method: each series is a sum over m = 1, 2, 3 of c(m)*L(m)*x^(m-1-d), where
// d is the order of the derivative and c(m) the integer factor 1, (m-1) or
// (m-1)(m-2). The accumulator is a 32-bit real that starts at 0 and is
// rounded after each addition, the terms taken in the order m = 1, 2, 3. A
// term's coefficient c(m)*L(m) is rounded to 32 bits, the power comes from
// POWER_INT in double, and their product is added to the accumulator in
// double.
//
// Special cases: the terms whose integer factor is 0 (m = 1 of Omega';
// m = 1, 2 of Omega'') are skipped. For 0 < x < 1 they would add exactly 0,
// but they carry negative powers of x: below about 3e-39, 1/x overflows a
// 32-bit real and 0 * infinity would turn the series into a NaN, and at
// x = 0 the power itself is a fatal error. What remains raises x to powers 0,
// 1 and 2 only, so every x is accepted.
//
// Accuracy: one 32-bit rounding per named quantity (each L, each
// coefficient, each partial sum); a coefficient 2*L that overflows 32 bits
// is an infinity.
#include "model/interaction_series.h"

#include "numeric/float32.h"
#include "numeric/power_int.h"

namespace model {

namespace {

using numeric::to_f32;

// The series of derivative order `order` (0, 1 or 2) at x.
float series(const InteractionParameters& L, float x, std::int32_t order) {
  float sum = 0.0f;
  for (std::int32_t m = 1; m <= 3; ++m) {
    std::int32_t factor = 1;
    for (std::int32_t d = 1; d <= order; ++d) factor *= m - d;
    if (factor == 0) continue;
    const float coefficient = to_f32(static_cast<double>(factor) * static_cast<double>(L.L[m - 1]));
    sum = to_f32(static_cast<double>(sum) + static_cast<double>(coefficient) * numeric::POWER_INT(x, m - 1 - order));
  }
  return sum;
}

}  // namespace

InteractionParameters interaction_parameters(const PhaseTables& tables, std::int32_t p, float T) {
  InteractionParameters parameters{};
  for (std::int32_t m = 1; m <= 3; ++m) {
    parameters.L[m - 1] = numeric::linear_in_T(tables.LPARAM(p, m, 1), tables.LPARAM(p, m, 2), T);
  }
  return parameters;
}

float omega(const InteractionParameters& L, float x) { return series(L, x, 0); }
float omega_prime(const InteractionParameters& L, float x) { return series(L, x, 1); }
float omega_second(const InteractionParameters& L, float x) { return series(L, x, 2); }

}  // namespace model
