// The parameter tables of a system, as the driver fills them from the dialogue
// and hands them whole to the search:
//   GPURE(i, c, k), NPHASE x 2 x 2: phase i; c = 1 pure A, c = 2 pure B;
//                   k = 1 constant a, k = 2 coefficient b of a + b*T.
//   LPARAM(i, m, k), NPHASE x 3 x 2: phase i; m = 1, 2, 3 the interaction
//                   parameter multiplying x^(m-1); k as for GPURE.
// Indices run from 1, the first varying fastest in storage.
#pragma once

#include <cstdint>

namespace model {

struct PhaseTables {
  const float* gpure;   // NPHASE * 2 * 2 values
  const float* lparam;  // NPHASE * 3 * 2 values
  std::int32_t NPHASE;

  float GPURE(std::int32_t i, std::int32_t c, std::int32_t k) const {
    return gpure[(i - 1) + NPHASE * ((c - 1) + 2 * (k - 1))];
  }
  float LPARAM(std::int32_t i, std::int32_t m, std::int32_t k) const {
    return lparam[(i - 1) + NPHASE * ((m - 1) + 3 * (k - 1))];
  }
};

// Offsets into the tables' storage, for the driver that fills them.
inline std::int64_t gpure_offset(std::int32_t nphase, std::int32_t i, std::int32_t c, std::int32_t k) {
  return (i - 1) + static_cast<std::int64_t>(nphase) * ((c - 1) + 2 * (k - 1));
}
inline std::int64_t lparam_offset(std::int32_t nphase, std::int32_t i, std::int32_t m, std::int32_t k) {
  return (i - 1) + static_cast<std::int64_t>(nphase) * ((m - 1) + 3 * (k - 1));
}

}  // namespace model
