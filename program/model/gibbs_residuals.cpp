// GF1 and GF2: the equilibrium residuals of a phase pair.
//
// Method: in this order, the pure energies GA (GF1) or GB (GF2) of I and J,
// the interaction parameters L(I, 1..3) and L(J, 1..3), then Omega(I, x1),
// Omega(J, x2), Omega'(I, x1), Omega'(J, x2); each of these is a 32-bit
// real. The residual is then one expression evaluated in double from those
// 32-bit values and the compositions, summed left to right as
//   GF1 = (GA(I) - GA(J)) + R*T*ln(1-x1) - R*T*ln(1-x2)
//         + x1*x1*[Omega(I) - (1-x1)*Omega'(I)] - x2*x2*[Omega(J) - (1-x2)*Omega'(J)]
//   GF2 = (GB(I) - GB(J)) + R*T*ln(x1) - R*T*ln(x2)
//         + (1-x1)*(1-x1)*[Omega(I) + x1*Omega'(I)] - (1-x2)*(1-x2)*[Omega(J) + x2*Omega'(J)]
// and rounded once to 32 bits. R is the 32-bit 8.314; R*T is formed before
// it multiplies the logarithm.
//
// Special cases: the logarithms need 0 < x1, x2 < 1. A composition at or
// beyond either end gives NATURAL_LOG a non-positive argument, which ends the
// run with its report (GF1 only at x >= 1; GF2 only at x <= 0). The search
// never passes one.
//
// Accuracy: one double rounding per operation of the final expression, then
// one 32-bit rounding; the two halves of a residual are evaluated with the
// same arithmetic, so equal phases at equal compositions give exactly 0.
#include "model/gibbs_residuals.h"

#include "model/interaction_series.h"
#include "numeric/float32.h"
#include "numeric/natural_log.h"

namespace model {

namespace {

using numeric::linear_in_T;
using numeric::NATURAL_LOG;
using numeric::to_f32;

inline double wide(float value) { return static_cast<double>(value); }

// The Gibbs energy of pure A (c = 1) or pure B (c = 2) in phase p at T.
float pure_energy(const PhaseTables& tables, std::int32_t p, std::int32_t c, float T) {
  return linear_in_T(tables.GPURE(p, c, 1), tables.GPURE(p, c, 2), T);
}

// The quantities both residuals share, formed in their fixed order.
struct SeriesPair {
  float omega_I, omega_J, slope_I, slope_J;
};
SeriesPair series_pair(float x1, float x2, const PhaseTables& tables, std::int32_t I, std::int32_t J, float T) {
  const InteractionParameters LI = interaction_parameters(tables, I, T);
  const InteractionParameters LJ = interaction_parameters(tables, J, T);
  SeriesPair s{};
  s.omega_I = omega(LI, x1);
  s.omega_J = omega(LJ, x2);
  s.slope_I = omega_prime(LI, x1);
  s.slope_J = omega_prime(LJ, x2);
  return s;
}

}  // namespace

float GF1(float x1, float x2, const PhaseTables& tables, std::int32_t I, std::int32_t J, float T) {
  const float GA_I = pure_energy(tables, I, 1, T);
  const float GA_J = pure_energy(tables, J, 1, T);
  const SeriesPair s = series_pair(x1, x2, tables, I, J, T);
  const double R = wide(numeric::kGasConstant);
  const double u1 = wide(x1);
  const double u2 = wide(x2);
  // Named so that ln(1-x1) is taken first: a bad composition is reported in
  // the order the terms are written.
  const double log_1 = NATURAL_LOG(1.0 - u1);
  const double log_2 = NATURAL_LOG(1.0 - u2);
  return to_f32((wide(GA_I) - wide(GA_J)) + R * wide(T) * log_1 - R * wide(T) * log_2 +
                u1 * u1 * (wide(s.omega_I) - (1.0 - u1) * wide(s.slope_I)) -
                u2 * u2 * (wide(s.omega_J) - (1.0 - u2) * wide(s.slope_J)));
}

float GF2(float x1, float x2, const PhaseTables& tables, std::int32_t I, std::int32_t J, float T) {
  const float GB_I = pure_energy(tables, I, 2, T);
  const float GB_J = pure_energy(tables, J, 2, T);
  const SeriesPair s = series_pair(x1, x2, tables, I, J, T);
  const double R = wide(numeric::kGasConstant);
  const double u1 = wide(x1);
  const double u2 = wide(x2);
  const double log_1 = NATURAL_LOG(u1);
  const double log_2 = NATURAL_LOG(u2);
  return to_f32((wide(GB_I) - wide(GB_J)) + R * wide(T) * log_1 - R * wide(T) * log_2 +
                (1.0 - u1) * (1.0 - u1) * (wide(s.omega_I) + u1 * wide(s.slope_I)) -
                (1.0 - u2) * (1.0 - u2) * (wide(s.omega_J) + u2 * wide(s.slope_J)));
}

}  // namespace model
