// A 32-bit real raised to a whole power, the building block of the model's
// interaction series.
#pragma once

#include <cstdint>

namespace numeric {

// BASE raised to NEXP, carried in double and not rounded to 32 bits; x^0 = 1
// for every x. A zero BASE (either sign) with NEXP < 0 ends the run with the
// severe error 696.
double POWER_INT(float BASE, std::int32_t NEXP);

}  // namespace numeric
