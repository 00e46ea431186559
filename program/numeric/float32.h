// Widths of the program's numbers. Every stored real is a 32-bit float,
// rounded to nearest where it is formed; every expression is evaluated in
// double from its 32-bit operands. These helpers make each rounding visible.
#pragma once

namespace numeric {

// Round an expression carried in double to the 32-bit value that is stored.
inline float to_f32(double value) { return static_cast<float>(value); }

// A temperature-dependent value a + b*T, formed in double and stored as 32 bits.
inline float linear_in_T(float a, float b, float T) {
  return to_f32(static_cast<double>(a) + static_cast<double>(b) * static_cast<double>(T));
}

// The tolerance of the step test, the singularity tests and the duplicate
// removal: 5e-05 held as a 32-bit real (4.99999987e-05).
inline constexpr float kTolerance = 5e-05f;

// The molar gas constant, held as a 32-bit real.
inline constexpr float kGasConstant = 8.314f;

}  // namespace numeric
