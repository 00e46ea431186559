// DF11, DF12, DF21, DF22: the closed-form derivatives of the residuals.
//
// Method: for its phase p and composition x, each entry forms L(p, 1..3),
// then Omega, Omega' and Omega'' at x, all 32-bit, and evaluates one
// expression in double from them, left to right as written:
//   DF11 = 2*x*[W - (1-x)*W'] - R*T/(1-x) + x*x*[2*W' - (1-x)*W'']
//   DF12 = R*T/(1-x) - 2*x*[W - (1-x)*W'] - x*x*[2*W' - (1-x)*W'']
//   DF21 = R*T/x - 2*(1-x)*[W + x*W'] + (1-x)*(1-x)*[2*W' + x*W'']
//   DF22 = 2*(1-x)*[W + x*W'] - R*T/x - (1-x)*(1-x)*[2*W' + x*W'']
// rounded once to 32 bits. R is the 32-bit 8.314.
//
// Special cases: x = 1 divides by zero in DF11 and DF12, x = 0 in DF21 and
// DF22 (an infinity, no error); the search never passes either. The series
// skip their zero terms, so no composition is fatal here.
//
// Accuracy: DF12 and DF22 are written as the exact negations of DF11 and
// DF21 (rounding to nearest is symmetric), so DF12 of phase p is -DF11 of
// phase p bit for bit, and likewise DF22 and DF21.
#include "model/residual_derivatives.h"

#include "model/interaction_series.h"
#include "numeric/float32.h"

namespace model {

namespace {

using numeric::to_f32;

inline double wide(float value) { return static_cast<double>(value); }

// The series of phase p at x, in the order they are formed.
struct Series {
  double W, W1, W2;  // Omega, Omega', Omega'' (32-bit values)
};
Series series_at(const PhaseTables& tables, std::int32_t p, float x, float T) {
  const InteractionParameters L = interaction_parameters(tables, p, T);
  const float W = omega(L, x);
  const float W1 = omega_prime(L, x);
  const float W2 = omega_second(L, x);
  return {wide(W), wide(W1), wide(W2)};
}

}  // namespace

float DF11(float x, const PhaseTables& tables, std::int32_t I, std::int32_t /*J*/, float T) {
  const Series s = series_at(tables, I, x, T);
  const double R = wide(numeric::kGasConstant);
  const double u = wide(x);
  return to_f32(2.0 * u * (s.W - (1.0 - u) * s.W1) - R * wide(T) / (1.0 - u) + u * u * (2.0 * s.W1 - (1.0 - u) * s.W2));
}

float DF12(float x, const PhaseTables& tables, std::int32_t /*I*/, std::int32_t J, float T) {
  const Series s = series_at(tables, J, x, T);
  const double R = wide(numeric::kGasConstant);
  const double u = wide(x);
  return to_f32(R * wide(T) / (1.0 - u) - 2.0 * u * (s.W - (1.0 - u) * s.W1) - u * u * (2.0 * s.W1 - (1.0 - u) * s.W2));
}

float DF21(float x, const PhaseTables& tables, std::int32_t I, std::int32_t /*J*/, float T) {
  const Series s = series_at(tables, I, x, T);
  const double R = wide(numeric::kGasConstant);
  const double u = wide(x);
  return to_f32(R * wide(T) / u - 2.0 * (1.0 - u) * (s.W + u * s.W1) + (1.0 - u) * (1.0 - u) * (2.0 * s.W1 + u * s.W2));
}

float DF22(float x, const PhaseTables& tables, std::int32_t /*I*/, std::int32_t J, float T) {
  const Series s = series_at(tables, J, x, T);
  const double R = wide(numeric::kGasConstant);
  const double u = wide(x);
  return to_f32(2.0 * (1.0 - u) * (s.W + u * s.W1) - R * wide(T) / u - (1.0 - u) * (1.0 - u) * (2.0 * s.W1 + u * s.W2));
}

}  // namespace model
