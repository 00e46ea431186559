// The four lists of one phase at one temperature, filled from its searches
// against every other phase:
//   XBELOW, XABOVE     converged compositions whose partner lies at or below /
//                      above (every converged result, stable or not)
//   TIEBELOW, TIEABOVE stable tie-lines (own composition, partner's), rows of
//                      a table whose first extent is `stride`
#pragma once

#include <cstdint>

namespace driver {

struct PhaseLists {
  std::int32_t stride = 0;  // first extent of TIEBELOW and TIEABOVE (NPHASE)
  float* TIEBELOW_data = nullptr;
  float* TIEABOVE_data = nullptr;
  float* XBELOW_data = nullptr;
  float* XABOVE_data = nullptr;
  std::int32_t NBELOW = 0;
  std::int32_t NABOVE = 0;
  std::int32_t NTBELOW = 0;
  std::int32_t NTABOVE = 0;

  float& TIEBELOW(std::int32_t k, std::int32_t c) const { return TIEBELOW_data[(k - 1) + stride * (c - 1)]; }
  float& TIEABOVE(std::int32_t k, std::int32_t c) const { return TIEABOVE_data[(k - 1) + stride * (c - 1)]; }
  float& XBELOW(std::int32_t k) const { return XBELOW_data[k - 1]; }
  float& XABOVE(std::int32_t k) const { return XABOVE_data[k - 1]; }
};

}  // namespace driver
