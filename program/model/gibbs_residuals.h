// The two equilibrium residuals of phases I and J at compositions x1 (in I)
// and x2 (in J): the differences of the chemical potentials of A (GF1) and of
// B (GF2) between the two phases. Both vanish at a common tangent.
//
// With GA, GB the pure energies and Omega, Omega' the interaction series of a
// phase (model/interaction_series.h):
//   muA(p, x) = GA(p) + R*T*ln(1-x) + x^2*[Omega - (1-x)*Omega']
//   muB(p, x) = GB(p) + R*T*ln x     + (1-x)^2*[Omega + x*Omega']
// Energies are per mole, T absolute, compositions in (0, 1).
#pragma once

#include <cstdint>

#include "model/phase_tables.h"

namespace model {

// muA(I, x1) - muA(J, x2).
float GF1(float x1, float x2, const PhaseTables& tables, std::int32_t I, std::int32_t J, float T);

// muB(I, x1) - muB(J, x2).
float GF2(float x1, float x2, const PhaseTables& tables, std::int32_t I, std::int32_t J, float T);

}  // namespace model
