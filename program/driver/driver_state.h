// Everything the driver keeps for the whole run: the answers of the dialogue,
// the parameter tables, the per-temperature working tables, and the boundary
// selection values that persist from one phase and temperature to the next.
#pragma once

#include <cstdint>

#include "driver/tables.h"
#include "model/phase_tables.h"

namespace driver {

// The edges last chosen by the two-sided selection. They are never cleared:
// each keeps its value until the next assignment.
struct SelectionValues {
  float XLO = 0.0f;
  float XLOP = 0.0f;
  float XHI = 0.0f;
  float XHIP = 0.0f;
};

struct DriverState {
  std::int32_t NPHASE = 0;
  std::int32_t NFACT = 1;
  std::int32_t TLOW = 0;
  std::int32_t THIGH = 0;

  RealTable GPURE;     // NPHASE x 2 x 2
  RealTable LPARAM;    // NPHASE x 3 x 2
  RealTable BOUND;     // boundary compositions of one temperature
  RealTable ROW;       // the reduced row of one temperature
  RealTable TIEABOVE;  // NPHASE x 2
  RealTable TIEBELOW;  // NPHASE x 2
  RealTable XABOVE;    // NPHASE
  RealTable XBELOW;    // NPHASE

  SelectionValues selection;

  model::PhaseTables phase_tables() const { return {GPURE.data(), LPARAM.data(), NPHASE}; }
};

}  // namespace driver
