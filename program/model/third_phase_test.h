// The test of a found equilibrium against another phase: the difference of
// the molar Gibbs energies of two phases at one composition.
#pragma once

#include <cstdint>

#include "model/phase_tables.h"

namespace model {

// G(P, x) - G(K, x). Above 0, phase K has the lower Gibbs energy at x and so
// undercuts phase P there. Any x is accepted.
float GAP(std::int32_t P, std::int32_t K, float x, const PhaseTables& tables, float T);

}  // namespace model
