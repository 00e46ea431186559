// A map too dense to draw in good time, thinned to what a page can show:
// tie-lines and single-phase ranges at no more than a few thousand of their
// temperatures (a page is at most 10000 pixels high), and no more than a few
// hundred invariants, whose labels could not stand apart anyway.
#pragma once

#include <cstddef>
#include <string>

#include "equilibrium/phase_map.h"

namespace plot {

inline constexpr std::size_t kMostDrawnTemperatures = 4000;
inline constexpr std::size_t kMostDrawnInvariants = 200;

struct ThinnedMap {
  equilibrium::PhaseMap map;
  std::size_t temperatures = 0;        // distinct temperatures of tie-lines and ranges, before
  std::size_t temperature_stride = 1;  // every so many of them kept
  std::size_t invariants = 0;          // before
  std::size_t invariant_stride = 1;

  bool thinned() const { return temperature_stride > 1 || invariant_stride > 1; }
};

// The map itself when it is within both limits. Otherwise the entries at
// every k-th of its temperatures (in rising order, the lowest kept), the grid
// step k times wider so that the fields still join up, and every m-th
// invariant (in rising temperature).
ThinnedMap thin_map(equilibrium::PhaseMap map);

// "tie-lines drawn at one in 275 of 1100000 temperatures; 200 of 100000
// invariants drawn"
std::string thinning_note(const ThinnedMap& thinned);

}  // namespace plot
