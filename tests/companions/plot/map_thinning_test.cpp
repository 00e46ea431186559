// A map denser than a page can show is thinned to every k-th temperature and
// every m-th invariant, and still draws as the same fields.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/phase_map.h"
#include "plot/map_diagram.h"
#include "plot/map_thinning.h"
#include "xml_document.h"
#include "svg_reading.h"

namespace {

// A lens-shaped two-phase field between two single-phase fields, at every
// temperature from 1 K to `temperatures` K, and `invariants` invariants.
equilibrium::PhaseMap dense_map(int temperatures, int invariants) {
  equilibrium::PhaseMap map;
  map.system.phases.resize(2);
  map.system.phases[0].name = "L";
  map.system.phases[1].name = "solid";
  map.grid = {1.0, static_cast<double>(temperatures), 1.0};
  for (int k = 1; k <= temperatures; ++k) {
    const double T = k, s = static_cast<double>(k) / temperatures;
    map.single_phase.push_back({T, 2, 0.0, 0.1 + 0.6 * s});
    map.tielines.push_back({T, 2, 0.1 + 0.6 * s, 1, 0.2 + 0.6 * s});
    map.single_phase.push_back({T, 1, 0.2 + 0.6 * s, 1.0});
  }
  for (int k = 0; k < invariants; ++k) {
    map.invariants.push_back({1.5 + k * (temperatures - 2.0) / invariants,
                              equilibrium::InvariantKind::Eutectic,
                              {2, 1, 2},
                              {0.05, 0.5, 0.95}});
  }
  return map;
}

TEST(MapThinning, KeepsEveryKthTemperatureAndInvariantAndSaysSo) {
  struct Case {
    const char* name;
    int temperatures, invariants;
    std::size_t stride, invariant_stride, kept_invariants;
    const char* note;
  };
  const Case cases[] = {
      {"within both limits", 4000, 200, 1, 1, 200, ""},
      {"one temperature too many", 4001, 0, 2, 1, 0, "tie-lines drawn at one in 2 of 4001 temperatures"},
      {"both too dense", 12001, 601, 4, 4, 151,
       "tie-lines drawn at one in 4 of 12001 temperatures; 151 of 601 invariants drawn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const plot::ThinnedMap thinned = plot::thin_map(dense_map(c.temperatures, c.invariants));
    EXPECT_EQ(c.stride, thinned.temperature_stride);
    EXPECT_EQ(c.invariant_stride, thinned.invariant_stride);
    EXPECT_EQ(c.kept_invariants, thinned.map.invariants.size());
    EXPECT_EQ(c.note, plot::thinning_note(thinned));
    // The lowest temperature stays, then every stride-th; the grid widens alike.
    ASSERT_FALSE(thinned.map.tielines.empty());
    EXPECT_EQ(1.0, thinned.map.tielines.front().T);
    EXPECT_EQ(1.0 + static_cast<double>(c.stride), thinned.map.tielines.at(1).T);
    EXPECT_EQ(static_cast<double>(c.stride), thinned.map.grid.step);
    EXPECT_EQ(3 * thinned.map.tielines.size(), thinned.map.tielines.size() + thinned.map.single_phase.size());
  }
  // The thinned map still joins its tie-lines into one field of each kind.
  const auto svg = xml_check::read_elements(plot::render_map(plot::thin_map(dense_map(12001, 0)).map, nullptr,
                                                             plot::PlotOptions{}, plot::PictureFormat::Svg));
  EXPECT_EQ(1u, svg_reading::with_class(svg, "two-phase-field").size());
  EXPECT_EQ(2u, svg_reading::with_class(svg, "single-phase-field").size());
}

}  // namespace
