// Maps of the shipped databases: their invariant points against the published
// diagrams, every three-phase point against the fields it separates, and the
// same map with the elements named the other way round.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/binary_selection.h"
#include "equilibrium/database_system.h"
#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_mapping.h"
#include "example_database.h"
#include "tdb/tdb_reader.h"

namespace {

using equilibrium::InvariantKind;
using maptest::example_database;

constexpr double kStep = 2.0;

equilibrium::PhaseMap map_of(const equilibrium::System& system) {
  return equilibrium::compute_map(system, {equilibrium::default_database_from(), equilibrium::default_database_to(system), kStep});
}

std::string name(const equilibrium::PhaseMap& map, int phase) {
  return map.system.phases[std::size_t(phase - 1)].name;
}

// Just above and just below a three-phase point, the middle phase lies
// between the outer two on one side, and the outer two share a tie-line on
// the other, each with the compositions of the point.
void expect_meets_its_fields(const equilibrium::PhaseMap& map, const equilibrium::Invariant& point) {
  equilibrium::EnvelopeSolver solver(map.system);
  int three_phase_sides = 0, two_phase_sides = 0;
  for (double T : {point.T - 0.05, point.T + 0.05}) {
    const equilibrium::Envelope e = solver.at(T);
    for (std::size_t k = 0; k < e.tielines.size(); ++k) {
      const equilibrium::TieLine& t = e.tielines[k];
      const auto near = [](double a, double b) { return std::fabs(a - b) < 2e-3; };
      if (t.phase_a == point.phases[0] && t.phase_b == point.phases[2] && near(t.x_a, point.compositions[0]) &&
          near(t.x_b, point.compositions[2]))
        ++two_phase_sides;
      if (k + 1 < e.tielines.size() && t.phase_a == point.phases[0] && t.phase_b == point.phases[1] &&
          e.tielines[k + 1].phase_b == point.phases[2] && near(t.x_a, point.compositions[0]) &&
          near(e.tielines[k + 1].x_b, point.compositions[2]))
        ++three_phase_sides;
    }
  }
  EXPECT_EQ(three_phase_sides, 1) << kind_name(point.kind) << " at " << point.T;
  EXPECT_EQ(two_phase_sides, 1) << kind_name(point.kind) << " at " << point.T;
}

struct Published {
  InvariantKind kind;
  std::vector<std::string> phases;
  double T;
};

TEST(DatabaseMap, InvariantsAreCompleteConsistentAndNearThePublishedDiagrams) {
  struct Case {
    const char* file;
    const char* A;
    const char* B;
    std::vector<Published> expected;  // every invariant of the default range, by temperature
  };
  const std::vector<Case> cases = {
      {"pbsn.tdb", "PB", "SN",
       {{InvariantKind::Eutectic, {"FCC_A1", "LIQUID", "BCT_A5"}, 455},
        {InvariantKind::Melting, {"BCT_A5", "LIQUID"}, 505},
        {InvariantKind::Melting, {"FCC_A1", "LIQUID"}, 601}}},
      {"alzn_mey.tdb", "AL", "ZN",
       {{InvariantKind::Monotectoid, {"FCC_A1", "FCC_A1", "HCP_A3"}, 550},
        {InvariantKind::Critical, {"FCC_A1"}, 624},
        {InvariantKind::Eutectic, {"FCC_A1", "LIQUID", "HCP_A3"}, 654},
        {InvariantKind::Melting, {"HCP_A3", "LIQUID"}, 693},
        {InvariantKind::Melting, {"FCC_A1", "LIQUID"}, 933}}},
      {"cumg.tdb", "CU", "MG",
       {{InvariantKind::Eutectic, {"CUMG2", "LIQUID", "HCP_A3"}, 761},
        {InvariantKind::Eutectic, {"CU2MG", "LIQUID", "CUMG2"}, 823},
        {InvariantKind::Congruent, {"LIQUID", "CUMG2"}, 841},
        {InvariantKind::Melting, {"HCP_A3", "LIQUID"}, 923},
        {InvariantKind::Eutectic, {"FCC_A1", "LIQUID", "CU2MG"}, 993},
        {InvariantKind::Congruent, {"LIQUID", "CU2MG"}, 1070},
        {InvariantKind::Melting, {"FCC_A1", "LIQUID"}, 1358}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const equilibrium::PhaseMap map = map_of(example_database(c.file, c.A, c.B));
    EXPECT_TRUE(equilibrium::complete(map));
    ASSERT_EQ(map.invariants.size(), c.expected.size());
    for (std::size_t k = 0; k < c.expected.size(); ++k) {
      const equilibrium::Invariant& found = map.invariants[k];
      const Published& expected = c.expected[k];
      EXPECT_EQ(found.kind, expected.kind) << found.T;
      std::vector<std::string> names;
      for (int phase : found.phases) names.push_back(name(map, phase));
      EXPECT_EQ(names, expected.phases) << found.T;
      // An assessment lies a few kelvin from the experiments it was fitted to.
      EXPECT_NEAR(found.T, expected.T, 4.0) << kind_name(found.kind);
      if (found.phases.size() == 3) expect_meets_its_fields(map, found);
    }
  }
}

TEST(DatabaseMap, NamingTheElementsTheOtherWayRoundMirrorsTheMap) {
  const equilibrium::PhaseMap forward = map_of(example_database("alzn_mey.tdb", "AL", "ZN"));
  const equilibrium::PhaseMap mirrored = map_of(example_database("alzn_mey.tdb", "ZN", "AL"));
  ASSERT_EQ(forward.invariants.size(), mirrored.invariants.size());
  for (std::size_t k = 0; k < forward.invariants.size(); ++k) {
    const equilibrium::Invariant& a = forward.invariants[k];
    const equilibrium::Invariant& b = mirrored.invariants[k];
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_NEAR(a.T, b.T, 1e-6);
    ASSERT_EQ(a.compositions.size(), b.compositions.size());
    for (std::size_t i = 0; i < a.compositions.size(); ++i)
      EXPECT_NEAR(a.compositions[i], 1.0 - b.compositions[b.compositions.size() - 1 - i], 1e-8);
  }
  ASSERT_EQ(forward.tielines.size(), mirrored.tielines.size());
}

// A compound is a point: a tie-line to it is the tangent from that point,
// here against an ideal liquid, whose tangent point a bisection finds
// independently.
TEST(DatabaseMap, ATieLineToACompoundIsTheTangentFromItsPoint) {
  const char* const kCompound = R"(
 ELEMENT A FCC_A1 10 0 0 !
 ELEMENT B FCC_A1 20 0 0 !
 PHASE LIQUID:L % 1 1 !
 CONSTITUENT LIQUID:L :A,B : !
 PARAMETER G(LIQUID,A;0) 300 0; 3000 N !
 PARAMETER G(LIQUID,B;0) 300 0; 3000 N !
 PHASE AB % 2 1 1 !
 CONSTITUENT AB :A : B : !
 PARAMETER G(AB,A:B;0) 300 -14000; 3000 N !
)";
  const equilibrium::System system =
      equilibrium::database_system(equilibrium::select_binary(tdb::read_tdb(kCompound), "A", "B"));
  const double T = 1000.0, RT = 8.31451 * T, G_compound = -7000.0;  // per mole of atoms
  const auto G = [&](double x) { return RT * (x * std::log(x) + (1 - x) * std::log1p(-x)); };
  const auto G_1 = [&](double x) { return RT * (std::log(x) - std::log1p(-x)); };
  // The tangent from (0.5, G_compound) touches the liquid where this is 0;
  // it rises with x below 0.5.
  const auto miss = [&](double x) { return G(x) + G_1(x) * (0.5 - x) - G_compound; };
  double lo = 1e-12, hi = 0.5 - 1e-9;
  for (int k = 0; k < 200; ++k) (miss(0.5 * (lo + hi)) < 0 ? lo : hi) = 0.5 * (lo + hi);
  const double x_liquid = 0.5 * (lo + hi);

  // The compound is a stiff parabola about its point, which moves the
  // tangent's other end by about 2e-9 here.
  constexpr double kStiffPoint = 5e-9;
  const equilibrium::Envelope e = equilibrium::EnvelopeSolver(system).at(T);
  ASSERT_EQ(e.phases, (std::vector<int>{1, 2, 1}));
  ASSERT_EQ(e.tielines.size(), 2u);
  EXPECT_NEAR(e.tielines[0].x_a, x_liquid, kStiffPoint);
  EXPECT_NEAR(e.tielines[0].x_b, 0.5, 1e-7);
  EXPECT_NEAR(e.tielines[1].x_a, 0.5, 1e-7);
  EXPECT_NEAR(e.tielines[1].x_b, 1.0 - x_liquid, kStiffPoint);
}

}  // namespace
