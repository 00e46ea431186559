// GAP: the Gibbs energy of phase P minus that of phase K at composition x.
//
// Method: with G(p, x) = (1-x)*GA(p) + x*GB(p) + R*T*[ideal mixing]
// + x*(1-x)*Omega(p, x), the ideal-mixing term is the same for both phases
// and cancels, so no logarithm is taken. In order: GA(P), GB(P), GA(K), GB(K)
// as 64-bit values a + b*T (these four alone are not rounded to 32 bits),
// then L(P, 1..3), L(K, 1..3), Omega(P, x) and Omega(K, x) as 32-bit reals;
// the result is
//   [(GB(P) - GB(K))*x + (1-x)*(GA(P) - GA(K))] + (Omega(P) - Omega(K))*((1-x)*x)
// evaluated in double and rounded once to 32 bits.
//
// Special cases: every power in the series is 0, 1 or 2, so any x is
// accepted, 0, 1 and values beyond 1 included. K = P gives exactly 0, and
// swapping P and K negates the result exactly, since every difference
// changes sign and nothing else does.
//
// Accuracy: the pure-energy differences are taken at 64 bits, so two phases
// whose pure energies differ by less than a 32-bit unit still compare
// correctly; one 32-bit rounding at the end.
#include "model/third_phase_test.h"

#include "model/interaction_series.h"
#include "numeric/float32.h"

namespace model {

namespace {

inline double wide(float value) { return static_cast<double>(value); }

// The Gibbs energy of pure A (c = 1) or pure B (c = 2) in phase p, a + b*T
// kept at 64 bits.
double pure_energy_wide(const PhaseTables& tables, std::int32_t p, std::int32_t c, float T) {
  return wide(tables.GPURE(p, c, 1)) + wide(tables.GPURE(p, c, 2)) * wide(T);
}

}  // namespace

float GAP(std::int32_t P, std::int32_t K, float x, const PhaseTables& tables, float T) {
  const double GA_P = pure_energy_wide(tables, P, 1, T);
  const double GB_P = pure_energy_wide(tables, P, 2, T);
  const double GA_K = pure_energy_wide(tables, K, 1, T);
  const double GB_K = pure_energy_wide(tables, K, 2, T);
  const InteractionParameters LP = interaction_parameters(tables, P, T);
  const InteractionParameters LK = interaction_parameters(tables, K, T);
  const float omega_P = omega(LP, x);
  const float omega_K = omega(LK, x);
  const double u = wide(x);
  return numeric::to_f32(((GB_P - GB_K) * u + (1.0 - u) * (GA_P - GA_K)) +
                         (wide(omega_P) - wide(omega_K)) * ((1.0 - u) * u));
}

}  // namespace model
