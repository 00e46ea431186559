// Where an alloy melts: its liquidus (the highest temperature at which a
// solid is stable), the first solid to form there, and its solidus (the
// highest temperature at which no liquid is left).
#pragma once

#include <optional>
#include <span>

#include "equilibrium/phase_map.h"
#include "equilibrium/point_equilibrium.h"

namespace mapcli {

struct MeltingRange {
  // Each within the grid; nothing where the alloy is not liquid alone at the
  // grid's top (liquidus) or keeps a liquid at its foot (solidus).
  std::optional<double> liquidus, solidus;  // K
  int first_solid = 0;                      // the phase, from 1; 0 when none forms
  double x_first_solid = 0.0;               // its composition at the liquidus
  // The invariant the solidus lies on (a eutectic, a peritectic), if any.
  std::optional<equilibrium::InvariantKind> solidus_invariant;
};

// `temperatures` ascending; `invariants` those of the calculator's map.
MeltingRange melting_range(const equilibrium::PointCalculator& points,
                           std::span<const equilibrium::Invariant> invariants, double x,
                           std::span<const double> temperatures);

}  // namespace mapcli
