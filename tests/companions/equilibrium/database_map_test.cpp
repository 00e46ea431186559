// Maps of databases: the shipped ones' invariant points against the published
// diagrams and every three-phase point against the fields it separates, and
// small ones against their closed forms.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/sublattice_phase.h"
#include "equilibrium/database_system.h"
#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_mapping.h"
#include "example_database.h"

namespace {

using equilibrium::InvariantKind;
using maptest::example_database;

constexpr double kStep = 2.0;

equilibrium::PhaseMap map_of(const equilibrium::System& system) {
  return equilibrium::compute_map(
      system, {equilibrium::default_database_from(), equilibrium::default_database_to(system), kStep});
}

std::string name(const equilibrium::PhaseMap& map, int phase) { return map.system.phases[std::size_t(phase - 1)].name; }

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
      {"pbsn.tdb",
       "PB",
       "SN",
       {{InvariantKind::Eutectic, {"FCC_A1", "LIQUID", "BCT_A5"}, 455},
        {InvariantKind::Melting, {"BCT_A5", "LIQUID"}, 505},
        {InvariantKind::Melting, {"FCC_A1", "LIQUID"}, 601}}},
      {"alzn_mey.tdb",
       "AL",
       "ZN",
       {{InvariantKind::Monotectoid, {"FCC_A1", "FCC_A1", "HCP_A3"}, 550},
        {InvariantKind::Critical, {"FCC_A1"}, 624},
        {InvariantKind::Eutectic, {"FCC_A1", "LIQUID", "HCP_A3"}, 654},
        {InvariantKind::Melting, {"HCP_A3", "LIQUID"}, 693},
        {InvariantKind::Melting, {"FCC_A1", "LIQUID"}, 933}}},
      {"cumg.tdb",
       "CU",
       "MG",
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

// Two elements whose liquid mixes ideally, with the energies of the pure
// liquids as reference: the other phases of the small databases below.
const std::string kIdealLiquid = R"(
 ELEMENT A FCC_A1 10 0 0 !
 ELEMENT B FCC_A1 20 0 0 !
 PHASE LIQUID:L % 1 1 !
 CONSTITUENT LIQUID:L :A,B : !
 PARAMETER G(LIQUID,A;0) 300 0; 3000 N !
 PARAMETER G(LIQUID,B;0) 300 0; 3000 N !
)";

// A compound is a point: a tie-line to it is the tangent from that point,
// here against an ideal liquid, whose tangent point a bisection finds
// independently.
TEST(DatabaseMap, ATieLineToACompoundIsTheTangentFromItsPoint) {
  const std::string compound = kIdealLiquid + R"(
 PHASE AB % 2 1 1 !
 CONSTITUENT AB :A : B : !
 PARAMETER G(AB,A:B;0) 300 -14000; 3000 N !
)";
  const equilibrium::System system = maptest::database_system_of(compound, "A", "B");
  const double T = 1000.0, RT = 8.31451 * T, G_compound = -7000.0;  // per mole of atoms
  const auto G = [&](double x) { return RT * (x * std::log(x) + (1 - x) * std::log1p(-x)); };
  const auto G_1 = [&](double x) { return RT * (std::log(x) - std::log1p(-x)); };
  // The tangent from (0.5, G_compound) touches the liquid where this is 0;
  // it rises with x below 0.5.
  const auto miss = [&](double x) { return G(x) + G_1(x) * (0.5 - x) - G_compound; };
  double lo = 1e-12, hi = 0.5 - 1e-9;
  for (int k = 0; k < 200; ++k) (miss(0.5 * (lo + hi)) < 0 ? lo : hi) = 0.5 * (lo + hi);
  const double x_liquid = 0.5 * (lo + hi);

  // The tangent is drawn from the compound's point itself, so the compound
  // sits exactly there and the liquid's end is the closed form's.
  const equilibrium::Envelope e = equilibrium::EnvelopeSolver(system).at(T);
  ASSERT_EQ(e.phases, (std::vector<int>{1, 2, 1}));
  ASSERT_EQ(e.tielines.size(), 2u);
  EXPECT_NEAR(e.tielines[0].x_a, x_liquid, 1e-13);
  EXPECT_EQ(e.tielines[0].x_b, 0.5);
  EXPECT_EQ(e.tielines[1].x_a, 0.5);
  EXPECT_NEAR(e.tielines[1].x_b, 1.0 - x_liquid, 1e-13);
}

// A compound so stable that the liquid's tangent point lies beyond the
// smallest double (x = e^−1200 here): no tie-line may be written where the
// iteration came to rest. Whatever the envelope gives is a true tangent of
// the liquid from the compound's point, to 1e-6 of R·T; the rest are left
// unsolved.
TEST(DatabaseMap, ATangentBeyondTheSmallestDoubleIsNotWrittenWhereTheIterationStopped) {
  const std::string compound = kIdealLiquid + R"(
 PHASE AB % 2 1 1 !
 CONSTITUENT AB :A : B : !
 PARAMETER G(AB,A:B;0) 300 -2E7; 3000 N !
)";
  const equilibrium::System system = maptest::database_system_of(compound, "A", "B");
  const double G_compound = -1e7;
  const equilibrium::PhaseMap map = equilibrium::compute_map(system, {900, 1100, 100});
  for (const equilibrium::TieLine& t : map.tielines) {
    const double RT = 8.31451 * t.T;
    const bool liquid_first = t.phase_a == 1;
    const double x = liquid_first ? t.x_a : t.x_b;
    SCOPED_TRACE("liquid end x = " + std::to_string(x));
    const double ln_x = std::log(x), ln_y = std::log1p(-x);
    const double tangent_at_half = RT * (x * ln_x + (1 - x) * ln_y) + RT * (ln_x - ln_y) * (0.5 - x);
    EXPECT_LT(std::fabs(tangent_at_half - G_compound), 1e-6 * RT);
  }
  EXPECT_FALSE(equilibrium::complete(map));
}

}  // namespace

// Two solids that dissolve nothing, points at x = 0 and x = 1, and an ideal
// liquid: the liquidus is x = exp(G_B/RT) on B's side and 1 − x = exp(G_A/RT)
// on A's, and the eutectic is where both hold, found here by bisection. The
// line through B's point rises towards B at the eutectic, past where a
// tangent to B's curve could touch it inside the range; named the other way
// round, A's point has that trouble.
TEST(DatabaseMap, AEutecticOfTwoPureSolidsIsWhereTheLiquidMeetsBoth) {
  const std::string two_pure_solids = kIdealLiquid + R"(
 PHASE SOLID_A % 1 1 !
 CONSTITUENT SOLID_A :A : !
 PARAMETER G(SOLID_A,A;0) 300 -10000+10*T; 3000 N !
 PHASE SOLID_B % 1 1 !
 CONSTITUENT SOLID_B :B : !
 PARAMETER G(SOLID_B,B;0) 300 -8000+10*T; 3000 N !
)";
  const auto G_A = [](double T) { return -10000 + 10 * T; };
  const auto G_B = [](double T) { return -8000 + 10 * T; };
  const auto R = equilibrium::kDatabaseGasConstant;
  // Below the eutectic the two liquidus compositions add up to less than 1.
  const auto apart = [&](double T) { return std::exp(G_A(T) / (R * T)) + std::exp(G_B(T) / (R * T)) - 1.0; };
  double lo = 400, hi = 800;
  for (int k = 0; k < 200; ++k) (apart(0.5 * (lo + hi)) < 0 ? lo : hi) = 0.5 * (lo + hi);
  const double T_eutectic = 0.5 * (lo + hi), x_eutectic = std::exp(G_B(T_eutectic) / (R * T_eutectic));

  for (const bool A_first : {true, false}) {
    SCOPED_TRACE(A_first ? "A, B" : "B, A");
    const equilibrium::System system =
        maptest::database_system_of(two_pure_solids, A_first ? "A" : "B", A_first ? "B" : "A");
    const equilibrium::PhaseMap map = equilibrium::compute_map(system, {500, 1100, 5});
    EXPECT_TRUE(equilibrium::complete(map));
    ASSERT_EQ(map.invariants.size(), 3u);
    const equilibrium::Invariant& eutectic = map.invariants[0];
    EXPECT_EQ(eutectic.kind, InvariantKind::Eutectic);
    EXPECT_NEAR(eutectic.T, T_eutectic, 1e-6);
    const double x_liquid = A_first ? x_eutectic : 1.0 - x_eutectic;
    EXPECT_EQ(eutectic.compositions, (std::vector<double>{0.0, eutectic.compositions[1], 1.0}));
    EXPECT_NEAR(eutectic.compositions[1], x_liquid, 1e-9);
    // Every tie-line to a pure solid ends on the liquidus.
    for (const equilibrium::TieLine& t : map.tielines) {
      const double T = t.T, RT = R * T;
      const bool liquid_left = name(map, t.phase_a) == "LIQUID";
      if (!liquid_left && name(map, t.phase_b) != "LIQUID") continue;
      const double x_liquid_B = A_first ? (liquid_left ? t.x_a : t.x_b) : 1.0 - (liquid_left ? t.x_a : t.x_b);
      const bool meets_B = name(map, liquid_left ? t.phase_b : t.phase_a) == "SOLID_B";
      EXPECT_NEAR(x_liquid_B, meets_B ? std::exp(G_B(T) / RT) : -std::expm1(G_A(T) / RT), 1e-9) << T;
    }
  }
}
