// The phase map as a JSON document, for other programs (the plot among them).
//
// {
//   "format": "phasediagram-map", "version": 1,
//   "system": {"phases": [{"number": 1, "name": "L", "GA": [a, b], "GB": [a, b],
//                          "L": [[a, b], [a, b], [a, b]], "liquid": true}, ...],
//              "TLOW": 300, "THIGH": 1500},
//   "grid": {"from": 300, "to": 1500, "step": 1},
//   "tielines": [{"T": 900, "phase_a": 1, "x_a": 0.25, "phase_b": 2, "x_b": 0.5}, ...],
//   "single_phase": [{"T": 900, "phase": 1, "x_from": 0, "x_to": 0.25}, ...],
//   "invariants": [{"T": 454.3, "kind": "eutectic", "phases": [2, 1, 3],
//                   "compositions": [0.28, 0.74, 0.99]}, ...]
// }
//
// A database's map adds to "system" its "elements" ([{"name": "PB", "mass":
// 207.2}, ...]) and "database", the database's text, and "pressure" (Pa) when
// it was read at another pressure than 101325 Pa.
//
// Reals are written in the shortest form that reads back to the same double.
// "liquid" may be missing on reading (false).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "equilibrium/phase_map.h"

namespace map_files {

class MapJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string to_json(const equilibrium::PhaseMap& map);

// Throws MapJsonError naming what is missing or malformed, or what makes no
// sense: no phase, a grid that does not rise from above 0 K in at most ten
// million steps, a phase number the system lacks, a composition outside 0 to
// 1, a temperature outside the grid (by more than a step), an invariant
// without one composition per phase.
equilibrium::PhaseMap map_from_json(std::string_view text);

}  // namespace map_files
