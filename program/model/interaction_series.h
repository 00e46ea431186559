// The interaction function of one phase and its first two derivatives in the
// composition x (the mole fraction of B):
//   Omega(x)   = L1 + L2*x + L3*x^2
//   Omega'(x)  = L2 + 2*L3*x
//   Omega''(x) = 2*L3
// with L1..L3 the phase's interaction parameters at the temperature T.
#pragma once

#include <cstdint>

#include "model/phase_tables.h"

namespace model {

// L(p, 1..3) = LPARAM(p, m, 1) + LPARAM(p, m, 2)*T, each stored as 32 bits.
struct InteractionParameters {
  float L[3];
};
InteractionParameters interaction_parameters(const PhaseTables& tables, std::int32_t p, float T);

// The series, each a 32-bit accumulator rounded after every term.
float omega(const InteractionParameters& L, float x);
float omega_prime(const InteractionParameters& L, float x);
float omega_second(const InteractionParameters& L, float x);

}  // namespace model
