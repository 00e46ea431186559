// The steps and tolerances of the phase models, each with why it has its size.
#pragma once

namespace equilibrium {

// The step of the central differences in T that give a database phase's
// slope curve and its ∂²G/∂T² (K): large enough for the difference to be far
// above the model's rounding (1e-16 of 1e5 J/mol over 2·h), small enough that
// the cubic error h²·G‴/6 stays below 1e-7 of the slope.
inline constexpr double kTemperatureStep = 1e-2;

// The steps in x of the central differences of G″ that give a database
// phase's G‴ and G⁗, which only the critical-point solver asks for: the
// rounding of G″ (about 1e-16 of R·T/(x(1−x))) divided by the step, or by its
// square, stays far below the Newton step's needs, and the truncation error
// (h² times the next derivative) below 1e-6 of the value.
inline constexpr double kThirdStep = 1e-5;
inline constexpr double kFourthStep = 1e-4;

// A composition this far beyond a solution's range (in its site fraction) is
// rounding of one at its end, and is taken as the end.
inline constexpr double kSiteFractionRounding = 1e-12;

}  // namespace equilibrium
