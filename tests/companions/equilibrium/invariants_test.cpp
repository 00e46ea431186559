// Invariant points of the shipped examples: kinds, phases, accuracy, and the
// stable phases on either side.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/invariant_kind.h"
#include "equilibrium/phase_model.h"
#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_mapping.h"
#include "example_file.h"
#include "system_builder.h"

namespace {

using equilibrium::InvariantKind;

struct Case {
  std::string file;
  std::vector<InvariantKind> kinds;  // all but the melting points, in order of T
  std::vector<std::vector<int>> phases;
};

const Case kCases[] = {
    {"pb-sn-eutectic.txt", {InvariantKind::Eutectic}, {{2, 1, 3}}},
    {"ag-pt-peritectic.txt", {InvariantKind::Peritectic}, {{1, 2, 3}}},
    {"gap-in-fcc.txt", {InvariantKind::Critical}, {{2}}},
    {"one-fcc-eutectic.txt", {InvariantKind::Eutectic}, {{2, 1, 2}}},
    {"intermediate-phase.txt",
     {InvariantKind::Eutectic, InvariantKind::Eutectic, InvariantKind::Congruent},
     {{2, 1, 4}, {4, 1, 3}, {1, 4}}},
    {"ideal-lens.txt", {}, {}},
    {"cu-ni-lens.txt", {}, {}},
};

// The largest difference of μA or μB between the phases of a three-phase point.
double potential_mismatch(const equilibrium::System& system, const equilibrium::Invariant& point) {
  double worst = 0.0;
  std::vector<double> mu_A, mu_B;
  for (std::size_t k = 0; k < point.phases.size(); ++k) {
    const auto at = equilibrium::phase_model(system.phases[std::size_t(point.phases[k] - 1)])->curve_at(point.T);
    const auto c = equilibrium::Composition::from_x(point.compositions[k]);
    mu_A.push_back(at->mu_A(c));
    mu_B.push_back(at->mu_B(c));
  }
  for (std::size_t k = 1; k < mu_A.size(); ++k)
    worst = std::max({worst, std::fabs(mu_A[k] - mu_A[0]), std::fabs(mu_B[k] - mu_B[0])});
  return worst;
}

TEST(Invariants, ShippedExamplesHaveTheirKindsPhasesAndExactPotentials) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const equilibrium::System system = maptest::example_system(c.file);
    const equilibrium::PhaseMap map =
        equilibrium::compute_map(system, {double(system.TLOW), double(system.THIGH), 1.0});
    std::vector<const equilibrium::Invariant*> found;
    for (const auto& invariant : map.invariants)
      if (invariant.kind != InvariantKind::Melting) found.push_back(&invariant);
    ASSERT_EQ(found.size(), c.kinds.size());
    equilibrium::EnvelopeSolver solver(system);
    for (std::size_t k = 0; k < found.size(); ++k) {
      const equilibrium::Invariant& point = *found[k];
      SCOPED_TRACE(point.T);
      EXPECT_EQ(point.kind, c.kinds[k]);
      EXPECT_EQ(point.phases, c.phases[k]);
      if (point.phases.size() != 3) continue;
      EXPECT_TRUE(std::is_sorted(point.compositions.begin(), point.compositions.end()));
      // dμ/dT is tens of J/(mol·K): a mismatch below 1e-7 J/mol puts T within 1e-8 K.
      EXPECT_LT(potential_mismatch(system, point), 1e-7);
      // A millikelvin away the middle phase is stable on one side only, in a
      // field far narrower than the composition grid.
      const auto above = solver.at(point.T + 1e-3).phases, below = solver.at(point.T - 1e-3).phases;
      const bool middle_above = point.kind == InvariantKind::Eutectic;
      const auto& with = middle_above ? above : below;
      const auto& without = middle_above ? below : above;
      EXPECT_NE(std::find(with.begin(), with.end(), point.phases[1]), with.end());
      EXPECT_EQ(with.size(), without.size() + 1);
    }
  }
}

TEST(Invariants, KindsFollowWhichPhasesAreLiquids) {
  struct KindCase {
    const char* name;
    equilibrium::System system;
    bool phase_1_liquid;
    std::vector<InvariantKind> kinds;  // all but the pure components' transitions, in order of T
    std::vector<std::vector<int>> phases;
  };
  const KindCase cases[] = {
      // The eutectic lies 0.38 K below B's melting point, in a field far
      // narrower than a grid step.
      {"liquid gap",
       maptest::monotectic(),
       true,
       {InvariantKind::Eutectic, InvariantKind::Monotectic, InvariantKind::Critical},
       {{2, 1, 3}, {2, 1, 1}, {1}}},
      {"no liquid",
       maptest::monotectic(),
       false,
       {InvariantKind::Eutectoid, InvariantKind::Monotectoid, InvariantKind::Critical},
       {{2, 1, 3}, {2, 1, 1}, {1}}},
      {"peritectic", maptest::example_system("ag-pt-peritectic.txt"), true, {InvariantKind::Peritectic}, {{1, 2, 3}}},
      {"peritectoid",
       maptest::example_system("ag-pt-peritectic.txt"),
       false,
       {InvariantKind::Peritectoid},
       {{1, 2, 3}}},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    equilibrium::System system = c.system;
    system.phases[0].liquid = c.phase_1_liquid;
    const equilibrium::PhaseMap map =
        equilibrium::compute_map(system, {double(system.TLOW), double(system.THIGH), 1.0});
    std::vector<InvariantKind> kinds;
    std::vector<std::vector<int>> phases;
    for (const auto& invariant : map.invariants) {
      if (invariant.kind == InvariantKind::Melting || invariant.kind == InvariantKind::Allotropic) continue;
      kinds.push_back(invariant.kind);
      phases.push_back(invariant.phases);
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(phases, c.phases);
  }
}

TEST(Invariants, KindIsNamedFromPhasesCompositionsAndTheMiddlePhasesSide) {
  // Phases 1 and 2 are liquids, 3 to 5 solids; only the flags matter.
  equilibrium::System system = maptest::system_of({{}, {}, {}, {}, {}});
  system.phases[1].liquid = true;
  using equilibrium::MiddlePhase;
  struct KindCase {
    const char* name;
    std::vector<int> phases;
    std::vector<double> compositions;
    MiddlePhase middle;
    InvariantKind kind;
  };
  const KindCase cases[] = {
      {"no compositions", {3, 4, 5}, {}, MiddlePhase::Above, InvariantKind::Unsolved},
      {"one phase", {3}, {0.4}, MiddlePhase::Above, InvariantKind::Critical},
      {"solid to liquid at A", {3, 1}, {0.0, 0.0}, MiddlePhase::Above, InvariantKind::Melting},
      {"solid to solid at B", {4, 3}, {1.0, 1.0}, MiddlePhase::Above, InvariantKind::Allotropic},
      {"solid to liquid at B, listed below first", {3, 1}, {1.0, 1.0}, MiddlePhase::Above, InvariantKind::Melting},
      {"liquid on one composition", {1, 3}, {0.4, 0.4}, MiddlePhase::Above, InvariantKind::Congruent},
      {"two solids on one composition", {3, 4}, {0.4, 0.4}, MiddlePhase::Above, InvariantKind::CongruentTransformation},
      {"liquid comes apart into two solids", {3, 1, 4}, {0.1, 0.4, 0.9}, MiddlePhase::Above, InvariantKind::Eutectic},
      {"liquid comes apart into a solid and a liquid",
       {3, 1, 1},
       {0.1, 0.4, 0.9},
       MiddlePhase::Above,
       InvariantKind::Monotectic},
      {"solid comes apart into a solid and a liquid",
       {3, 4, 1},
       {0.1, 0.4, 0.9},
       MiddlePhase::Above,
       InvariantKind::Metatectic},
      {"solid comes apart into its own gap and a solid",
       {3, 4, 4},
       {0.1, 0.4, 0.9},
       MiddlePhase::Above,
       InvariantKind::Monotectoid},
      {"solid comes apart into two other solids",
       {3, 4, 5},
       {0.1, 0.4, 0.9},
       MiddlePhase::Above,
       InvariantKind::Eutectoid},
      {"two liquids form a solid", {1, 3, 1}, {0.1, 0.4, 0.9}, MiddlePhase::Below, InvariantKind::Syntectic},
      {"a liquid and a solid form a solid", {4, 3, 1}, {0.1, 0.4, 0.9}, MiddlePhase::Below, InvariantKind::Peritectic},
      {"two solids form a solid", {3, 4, 5}, {0.1, 0.4, 0.9}, MiddlePhase::Below, InvariantKind::Peritectoid},
      {"a solid forms within its own gap", {4, 4, 5}, {0.1, 0.4, 0.9}, MiddlePhase::Below, InvariantKind::Peritectoid},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(equilibrium::invariant_kind(equilibrium::phase_models(system), c.phases, c.compositions, c.middle),
              c.kind);
  }
}

TEST(Invariants, SilverCopperLikeEutecticIsNearTheRealPairs) {
  // The real pair: eutectic at 1052 K (779 °C), liquid at 39.9 at.% Cu,
  // (Ag) holding 14.1 and (Cu) 95.1 at.% Cu.
  const equilibrium::System system = maptest::example_system("one-fcc-eutectic.txt");
  const equilibrium::PhaseMap map = equilibrium::compute_map(system, {1040, 1070, 1});
  ASSERT_FALSE(map.invariants.empty());
  const equilibrium::Invariant& eutectic = map.invariants[0];
  EXPECT_NEAR(eutectic.T, 1052, 3);
  EXPECT_NEAR(eutectic.compositions[0], 0.141, 0.015);
  EXPECT_NEAR(eutectic.compositions[1], 0.399, 0.005);
  EXPECT_NEAR(eutectic.compositions[2], 0.951, 0.005);
}

}  // namespace
