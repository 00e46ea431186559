#include "plot/map_thinning.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace plot {

namespace {

// Keeps every stride-th of the elements `at` gives the rank of.
template <typename Entry, typename Rank>
void keep_every(std::vector<Entry>& entries, std::size_t stride, Rank rank) {
  std::erase_if(entries, [&](const Entry& e) { return rank(e) % stride != 0; });
}

std::size_t stride_for(std::size_t count, std::size_t most) { return count <= most ? 1 : (count + most - 1) / most; }

}  // namespace

ThinnedMap thin_map(equilibrium::PhaseMap map) {
  ThinnedMap thinned;
  std::vector<double> temperatures;
  for (const auto& t : map.tielines) temperatures.push_back(t.T);
  for (const auto& s : map.single_phase) temperatures.push_back(s.T);
  std::sort(temperatures.begin(), temperatures.end());
  temperatures.erase(std::unique(temperatures.begin(), temperatures.end()), temperatures.end());
  thinned.temperatures = temperatures.size();
  thinned.temperature_stride = stride_for(temperatures.size(), kMostDrawnTemperatures);
  if (thinned.temperature_stride > 1) {
    const auto rank = [&](const auto& entry) {
      return static_cast<std::size_t>(std::lower_bound(temperatures.begin(), temperatures.end(), entry.T) -
                                      temperatures.begin());
    };
    keep_every(map.tielines, thinned.temperature_stride, rank);
    keep_every(map.single_phase, thinned.temperature_stride, rank);
    map.grid.step *= static_cast<double>(thinned.temperature_stride);
  }
  thinned.invariants = map.invariants.size();
  thinned.invariant_stride = stride_for(map.invariants.size(), kMostDrawnInvariants);
  if (thinned.invariant_stride > 1) {
    std::stable_sort(map.invariants.begin(), map.invariants.end(),
                     [](const auto& a, const auto& b) { return a.T < b.T; });
    std::vector<equilibrium::Invariant> kept;
    for (std::size_t k = 0; k < map.invariants.size(); k += thinned.invariant_stride) kept.push_back(map.invariants[k]);
    map.invariants = std::move(kept);
  }
  thinned.map = std::move(map);
  return thinned;
}

std::string thinning_note(const ThinnedMap& thinned) {
  std::string note;
  if (thinned.temperature_stride > 1) {
    note = "tie-lines drawn at one in " + std::to_string(thinned.temperature_stride) + " of " +
           std::to_string(thinned.temperatures) + " temperatures";
  }
  if (thinned.invariant_stride > 1) {
    if (!note.empty()) note += "; ";
    note += std::to_string(thinned.map.invariants.size()) + " of " + std::to_string(thinned.invariants) +
            " invariants drawn";
  }
  return note;
}

}  // namespace plot
