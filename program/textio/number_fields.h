// The fixed-width fields of free-format output.
//
// Real field, 15 bytes, for a 32-bit value v:
//   +0 and -0       "  0.0000000E+00" (never a minus sign)
//   NaN             " NaN" then blanks
//   +/-infinity     " Infinity" / " -Infinity" then blanks
//   0.1 <= |v| < 1e7  fixed form: 7 significant digits, the point always
//                   present, right-aligned in 11 columns, then 4 blanks
//   otherwise       exponent form d.dddddddE+xx (8 significant digits),
//                   right-aligned in 15 columns
// Digits are the correctly rounded decimal expansion of the 32-bit value
// (exact ties, which no value the program writes is known to need, go to even).
// The form is chosen on the value itself: for 32-bit values, rounding to 7
// digits never carries a value across 0.1 or 1e7.
//
// Integer field, 12 bytes: the decimal value right-aligned, "-" when negative.
#pragma once

#include <array>
#include <cstdint>

namespace textio {

inline constexpr int kRealFieldWidth = 15;
inline constexpr int kIntegerFieldWidth = 12;

std::array<char, kRealFieldWidth> real_field(float value);
std::array<char, kIntegerFieldWidth> integer_field(std::int32_t value);

}  // namespace textio
