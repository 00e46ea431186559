// The Jacobian of the equilibrium residuals GF1, GF2 in the compositions x1
// (phase I) and x2 (phase J). Each entry involves one phase and one
// composition: DF11 and DF21 phase I at x1, DF12 and DF22 phase J at x2.
//   DF11 = dGF1/dx1 =  2x[Omega - (1-x)Omega'] - RT/(1-x) + x^2[2Omega' - (1-x)Omega'']
//   DF12 = dGF1/dx2 = -DF11 of phase J
//   DF21 = dGF2/dx1 =  RT/x - 2(1-x)[Omega + x*Omega'] + (1-x)^2[2Omega' + x*Omega'']
//   DF22 = dGF2/dx2 = -DF21 of phase J
// The pure energies drop out, so the tables' GPURE part is not read.
#pragma once

#include <cstdint>

#include "model/phase_tables.h"

namespace model {

float DF11(float x, const PhaseTables& tables, std::int32_t I, std::int32_t J, float T);
float DF12(float x, const PhaseTables& tables, std::int32_t I, std::int32_t J, float T);
float DF21(float x, const PhaseTables& tables, std::int32_t I, std::int32_t J, float T);
float DF22(float x, const PhaseTables& tables, std::int32_t I, std::int32_t J, float T);

}  // namespace model
