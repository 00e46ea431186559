// Scheil–Gulliver solidification of one alloy: no diffusion in the solids,
// complete mixing in the liquid, equilibrium at the interface. The liquid
// follows the liquidus down from the alloy's liquidus temperature; each solid
// formed keeps the composition it had when it formed.
#pragma once

#include <span>
#include <vector>

#include "equilibrium/phase_map.h"
#include "equilibrium/point_equilibrium.h"

namespace equilibrium {

struct ScheilRow {
  double T = 0.0;
  double x_liquid = 0.0;        // the remaining liquid's composition
  double solid_fraction = 0.0;  // moles of solid per mole of alloy
  int solid_phase = 0;          // the solid forming now (from 1), 0 above the liquidus
  // The last row, at an invariant the liquid reaches (a eutectic or a
  // monotectic): the rest of the liquid freezes there at once.
  bool rest_freezes = false;
};

// From the top of `temperatures` (ascending) down: a row at the alloy's
// liquidus, found by bisection, then one at every temperature below it until
// the liquid is gone or reaches an invariant, whose row comes at its exact
// temperature. Empty when the alloy is not liquid at the top temperature.
std::vector<ScheilRow> scheil_path(const PointCalculator& points, std::span<const Invariant> invariants, double x,
                                   std::span<const double> temperatures);

}  // namespace equilibrium
