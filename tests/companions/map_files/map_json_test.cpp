// The map's JSON document: everything comes back bit for bit, and a document
// that is not a map is refused with a reason.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "map_files/map_json.h"
#include "equilibrium/phase_mapping.h"
#include "system_builder.h"

namespace {

TEST(MapJson, ComputedMapRoundTripsExactly) {
  equilibrium::System system = maptest::intermediate_phase();
  system.phases[3].name = "γ \"gamma\"";
  system.phases[1].GA = {-10000.1, 0.1 + 0.2};  // digits a short form must keep
  equilibrium::PhaseMap map = equilibrium::compute_map(system, {800, 860, 0.5});
  equilibrium::Invariant unsolved{855.25, equilibrium::InvariantKind::Unsolved, {2, 4}, {}};
  unsolved.T_from = 855.0;
  unsolved.T_to = 855.5;
  map.invariants.push_back(unsolved);
  // A composition near 1 keeps its complement; one far from 1 needs none.
  equilibrium::TieLine nearly_pure{855.0, 1, 0.5, 2, 1.0};
  nearly_pure.y_a = 0.5;
  nearly_pure.y_b = 5.65e-135;
  map.tielines.push_back(nearly_pure);
  equilibrium::Invariant three{855.5, equilibrium::InvariantKind::Eutectic, {2, 1, 4}, {0.0, 0.5, 1.0}};
  three.complements = {1.0, 0.5, 1e-20};
  map.invariants.push_back(three);
  const equilibrium::PhaseMap back = map_files::map_from_json(map_files::to_json(map));
  ASSERT_EQ(back.system.phases.size(), map.system.phases.size());
  for (std::size_t p = 0; p < map.system.phases.size(); ++p) {
    EXPECT_EQ(back.system.phases[p].name, map.system.phases[p].name);
    EXPECT_EQ(back.system.phases[p].liquid, map.system.phases[p].liquid);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back.system.phases[p].GA.b),
              std::bit_cast<std::uint64_t>(map.system.phases[p].GA.b));
    EXPECT_EQ(back.system.phases[p].L[0].a, map.system.phases[p].L[0].a);
  }
  EXPECT_EQ(back.system.TLOW, 600);
  EXPECT_EQ(back.grid.step, 0.5);
  ASSERT_EQ(back.tielines.size(), map.tielines.size());
  for (std::size_t k = 0; k < map.tielines.size(); ++k) {
    EXPECT_EQ(back.tielines[k].x_a, map.tielines[k].x_a);
    EXPECT_EQ(back.tielines[k].x_b, map.tielines[k].x_b);
    EXPECT_EQ(back.tielines[k].phase_b, map.tielines[k].phase_b);
    EXPECT_TRUE(std::isnan(back.tielines[k].y_a));
  }
  EXPECT_EQ(back.tielines.back().y_b, 5.65e-135);
  EXPECT_TRUE(std::isnan(back.tielines.front().y_b));
  ASSERT_EQ(back.single_phase.size(), map.single_phase.size());
  EXPECT_EQ(back.single_phase.back().x_to, map.single_phase.back().x_to);
  ASSERT_EQ(back.invariants.size(), map.invariants.size());
  for (std::size_t k = 0; k < map.invariants.size(); ++k) {
    EXPECT_EQ(back.invariants[k].T, map.invariants[k].T);
    EXPECT_EQ(back.invariants[k].kind, map.invariants[k].kind);
    EXPECT_EQ(back.invariants[k].phases, map.invariants[k].phases);
    EXPECT_EQ(back.invariants[k].compositions, map.invariants[k].compositions);
    EXPECT_EQ(back.invariants[k].T_from, map.invariants[k].T_from);
    EXPECT_EQ(back.invariants[k].T_to, map.invariants[k].T_to);
    // Complements are written only where one of them tells more than x.
    const auto& kept = map.invariants[k].complements;
    const bool written = std::any_of(kept.begin(), kept.end(), equilibrium::complement_tells);
    EXPECT_EQ(back.invariants[k].complements, written ? kept : std::vector<double>{});
  }
}

TEST(MapJson, DocumentsThatAreNoMapAreRefusedWithTheReason) {
  const std::string good = map_files::to_json(equilibrium::compute_map(maptest::ideal_lens(), {999, 1001, 1}));
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string name;
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"not JSON", "{\"format\":", "malformed map document"},
      {"another format", replaced("phasediagram-map", "other"), "not a phasediagram-map document"},
      {"a later version", replaced("\"version\":1", "\"version\":2"), "version"},
      {"a missing field", replaced("\"x_a\"", "\"xa\""), "x_a"},
      {"a pair of three", replaced("\"GA\":[0.0,0.0]", "\"GA\":[0,0,0]"), "coefficient pair"},
      {"an unknown kind", replaced("\"melting\"", "\"boiling\""), "boiling"},
      {"an unsolved change without its bracket", replaced("\"melting\"", "\"unsolved\""), "bracket"},
      {"a text for a number", replaced("\"T\":1000.0", "\"T\":\"hot\""), "type"},
      // Phase numbers and the answer file's range are whole 32-bit numbers:
      // a real there, however large, is refused rather than converted.
      {"a phase number far beyond 32 bits", replaced("\"phases\":[2", "\"phases\":[1e30,2"),
       "\"phases\" must be a whole"},
      {"a phase number given as a real", replaced("\"phase_a\":1", "\"phase_a\":1.0"), "\"phase_a\" must be a whole"},
      {"a range beyond 32 bits", replaced("\"TLOW\":990", "\"TLOW\":4294967296"), "\"TLOW\" is out of range"},
      // Well-formed, but no map: what a drawing or a check would take at face value.
      {"a phase the system lacks", replaced("\"phase_a\":1", "\"phase_a\":99"),
       "\"tielines\" entry 1: phase 99 is not one of the system's 2 phases"},
      {"a composition beyond B", replaced("\"x_a\":", "\"x_a\":7,\"was\":"),
       "\"tielines\" entry 1: the composition 7 lies outside 0 to 1"},
      {"a temperature far above the grid", replaced("\"T\":1000.0", "\"T\":1e9"),
       "the temperature 1e+09 K lies outside the grid from 999 to 1001 K"},
      {"a temperature that is no number", replaced("\"T\":1000.0", "\"T\":-0.0"), "the temperature -0 K"},
      {"a grid to 1e300", replaced("\"to\":1001.0", "\"to\":1e300"), "the grid must start above 0 K"},
      {"a grid falling", replaced("\"step\":1.0", "\"step\":-1.0"), "the grid must start above 0 K"},
      {"no phase", replaced("\"phases\":[{", "\"phases\":[],\"was\":[{"), "the system has no phase"},
      {"an unsolved change whose bracket falls", replaced("\"melting\"", "\"unsolved\",\"bracket\":[1001,999]"),
       "the bracket runs from a higher temperature"},
      {"an unsolved change bracketed far above the grid", replaced("\"melting\"", "\"unsolved\",\"bracket\":[999,1e9]"),
       "the temperature 1e+09 K lies outside"},
      {"a complement that is not 1 − x", replaced("\"x_a\":", "\"y_a\":1e-5,\"x_a\":"),
       "\"tielines\" entry 1: the complement 1e-05 is not 1 − "},
      {"complements short of one",
       replaced("\"compositions\":[0.0,0.0]", "\"compositions\":[0.0,0.0],\"complements\":[1.0]"),
       "\"complements\" must match"},
      {"an invariant short of a composition", replaced("\"compositions\":[0.0,0.0]", "\"compositions\":[0.0]"),
       "one composition for each of its phases"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      map_files::map_from_json(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const map_files::MapJsonError& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(c.reason));
    }
  }
}

}  // namespace
