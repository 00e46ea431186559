#include "plot/map_window.h"

#include <algorithm>
#include <cmath>

#include "equilibrium/phase_model.h"

namespace plot {

namespace {

// Room kept above the highest solid: this share of the span below it, at
// least kLeastRoom, the top rounded up to a multiple of kRounding kelvin.
constexpr double kRoomShare = 0.08;
constexpr double kLeastRoom = 20.0;
constexpr double kRounding = 10.0;

}  // namespace

equilibrium::PhaseMap cropped_map(equilibrium::PhaseMap map, TemperatureWindow window) {
  const auto outside = [&](double T) { return T < window.low || T > window.high; };
  std::erase_if(map.tielines, [&](const equilibrium::TieLine& t) { return outside(t.T); });
  std::erase_if(map.single_phase, [&](const equilibrium::SinglePhaseRange& s) { return outside(s.T); });
  std::erase_if(map.invariants, [&](const equilibrium::Invariant& i) { return std::isfinite(i.T) && outside(i.T); });
  map.grid.from = std::max(map.grid.from, window.low);
  map.grid.to = std::min(map.grid.to, window.high);
  return map;
}

equilibrium::PhaseMap cropped_compositions(equilibrium::PhaseMap map, double low, double high) {
  // Cut to the window, or nothing where the stretch lies wholly beyond it.
  const auto cut = [&](double& from, double& to) {
    if (std::max(from, to) < low || std::min(from, to) > high) return false;
    from = std::clamp(from, low, high);
    to = std::clamp(to, low, high);
    return true;
  };
  std::erase_if(map.tielines, [&](equilibrium::TieLine& t) { return !cut(t.x_a, t.x_b); });
  std::erase_if(map.single_phase, [&](equilibrium::SinglePhaseRange& s) { return !cut(s.x_from, s.x_to); });
  std::erase_if(map.invariants, [&](equilibrium::Invariant& i) {
    double least = INFINITY, most = -INFINITY;
    for (const double x : i.compositions) {
      if (!std::isfinite(x)) continue;
      least = std::min(least, x);
      most = std::max(most, x);
    }
    // An unsolved change has no compositions: it stays, as it has no place.
    if (least <= most && !cut(least, most)) return true;
    for (double& x : i.compositions)
      if (std::isfinite(x)) x = std::clamp(x, low, high);
    return false;
  });
  return map;
}

std::optional<TemperatureWindow> above_liquidus(const equilibrium::PhaseMap& map) {
  if (map.elements.size() != 2) return std::nullopt;
  const auto liquid = [&](int phase) {
    return phase >= 1 && std::size_t(phase) <= map.system.phases.size() &&
           map.system.phases[std::size_t(phase - 1)].liquid;
  };
  double top = -INFINITY;
  for (const equilibrium::TieLine& t : map.tielines)
    if (!liquid(t.phase_a) || !liquid(t.phase_b)) top = std::max(top, t.T);
  for (const equilibrium::SinglePhaseRange& s : map.single_phase)
    if (!liquid(s.phase)) top = std::max(top, s.T);
  if (!std::isfinite(top)) return std::nullopt;
  const double room = std::max(kLeastRoom, kRoomShare * (top - map.grid.from));
  const double high = std::ceil((top + room) / kRounding) * kRounding;
  if (high >= map.grid.to) return std::nullopt;
  return TemperatureWindow{map.grid.from, high};
}

}  // namespace plot
