// Points of a diagram against closed forms and the relations every
// equilibrium obeys: lever-rule amounts, equal potentials across a tie-line,
// activities of ideal solutions, and H and Cp as derivatives of G.
#include <cmath>
#include <span>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/answer_file_phase.h"
#include "equilibrium/phase_mapping.h"
#include "equilibrium/point_equilibrium.h"
#include "example_file.h"
#include "system_builder.h"
#include "system_points.h"

namespace {

using equilibrium::kGasConstant;
using equilibrium::PointEquilibrium;

TEST(PointEquilibrium, ActivitiesOfAnIdealSolutionAreTheMoleFractions) {
  maptest::SystemPoints ideal(maptest::system_of({maptest::phase(0, 0, 0, 0, 0)}));
  for (double T : {300.0, 877.5, 1500.0})
    for (double x : {0.0, 1e-12, 0.1, 0.5, 0.73, 1.0 - 1e-9, 1.0}) {
      SCOPED_TRACE(testing::Message() << "T " << T << " x " << x);
      const PointEquilibrium p = ideal.calculator.at(T, x);
      ASSERT_EQ(p.phases.size(), 1u);
      EXPECT_NEAR(p.a_B, x, 1e-14);
      EXPECT_NEAR(p.a_A, 1.0 - x, 1e-14);
      EXPECT_EQ(p.reference, (std::array<int, 2>{1, 1}));
    }
  // In the ideal lens the liquid is ideal: against liquid references, its
  // activities along the liquidus are the liquid's composition in closed form.
  maptest::SystemPoints lens(maptest::ideal_lens());
  for (double T : {1001.0, 1100.0, 1199.0}) {
    SCOPED_TRACE(T);
    const double RT = kGasConstant * T;
    const double kA = std::exp(-(-10000 + 10 * T) / RT), kB = std::exp(-(-12000 + 10 * T) / RT);
    const double x_liquid = (kA - 1) / (kA - kB);
    const PointEquilibrium p = lens.calculator.at(T, 0.5 * (x_liquid + kB * x_liquid), std::array<int, 2>{1, 1});
    EXPECT_NEAR(p.a_B, x_liquid, 1e-12);
    EXPECT_NEAR(p.a_A, 1.0 - x_liquid, 1e-12);
  }
}

TEST(PointEquilibrium, DefaultReferencesAreThePureComponentsStablePhases) {
  maptest::SystemPoints lens(maptest::ideal_lens());  // A melts at 1000 K, B at 1200 K
  EXPECT_EQ(lens.calculator.at(995, 0.5).reference, (std::array<int, 2>{2, 2}));
  EXPECT_EQ(lens.calculator.at(1100, 0.5).reference, (std::array<int, 2>{1, 2}));
  EXPECT_EQ(lens.calculator.at(1205, 0.5).reference, (std::array<int, 2>{1, 1}));
  // Pure A at its stable phase has activity 1; pure B is absent.
  const PointEquilibrium pure = lens.calculator.at(1100, 0.0);
  EXPECT_DOUBLE_EQ(pure.a_A, 1.0);
  EXPECT_EQ(pure.a_B, 0.0);
  EXPECT_EQ(pure.mu_B, -INFINITY);
}

struct TieLineCase {
  const char* name;
  equilibrium::System system;
  double T, x;
};

std::vector<TieLineCase> tie_line_cases() {
  return {{"ideal lens", maptest::ideal_lens(), 1100, 0.5},
          {"gap of a regular solution", maptest::regular_solution(20000), 900, 0.5},
          {"Ag-Cu-like, liquid and fcc", maptest::one_fcc_eutectic(), 1100, 0.2},
          {"Ag-Cu-like, two fcc", maptest::one_fcc_eutectic(), 950, 0.6},
          {"Pb-Sn, liquid and (Sn)", maptest::example_system("pb-sn-eutectic.txt"), 480, 0.95},
          {"Pb-Sn, (Pb) and (Sn)", maptest::example_system("pb-sn-eutectic.txt"), 420, 0.4},
          {"monotectic, two liquids", maptest::monotectic(), 1501, 0.5}};
}

TEST(PointEquilibrium, TieLinesObeyTheLeverRuleWithEqualPotentials) {
  for (const TieLineCase& c : tie_line_cases()) {
    SCOPED_TRACE(c.name);
    maptest::SystemPoints points(c.system, 5.0);
    const PointEquilibrium p = points.calculator.at(c.T, c.x);
    ASSERT_EQ(p.phases.size(), 2u);
    EXPECT_LT(p.phases[0].x, c.x);
    EXPECT_GT(p.phases[1].x, c.x);
    EXPECT_NEAR(p.phases[0].amount + p.phases[1].amount, 1.0, 1e-12);
    EXPECT_NEAR(p.phases[0].amount * p.phases[0].x + p.phases[1].amount * p.phases[1].x, c.x, 1e-12);
    const auto a = points.models[std::size_t(p.phases[0].phase - 1)]->state_at(p.phases[0].x, c.T);
    const auto b = points.models[std::size_t(p.phases[1].phase - 1)]->state_at(p.phases[1].x, c.T);
    EXPECT_NEAR(a.mu_A, b.mu_A, 1e-9);
    EXPECT_NEAR(a.mu_B, b.mu_B, 1e-9);
    // The mixture lies on the common tangent.
    EXPECT_NEAR(p.mixture.G, (1 - c.x) * p.mu_A + c.x * p.mu_B, 1e-9);
  }
}

// H = G − T·dG/dT and Cp = dH/dT along the equilibrium at fixed overall x,
// by central differences of the whole point calculation: in a two-phase field
// these follow the moving tie-line, which the analytic Cp must include.
TEST(PointEquilibrium, EnthalpyAndHeatCapacityMatchFiniteDifferencesOfG) {
  std::vector<TieLineCase> cases = tie_line_cases();
  cases.push_back({"ideal lens, liquid alone", maptest::ideal_lens(), 1150, 0.1});
  cases.push_back({"Pb-Sn, liquid alone", maptest::example_system("pb-sn-eutectic.txt"), 560, 0.5});
  cases.push_back({"regular solution outside its gap", maptest::regular_solution(20000), 900, 0.05});
  for (const TieLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    maptest::SystemPoints points(c.system, 5.0);
    const double h = 1e-3;
    const PointEquilibrium below = points.calculator.at(c.T - h, c.x);
    const PointEquilibrium p = points.calculator.at(c.T, c.x);
    const PointEquilibrium above = points.calculator.at(c.T + h, c.x);
    const double dG = (above.mixture.G - below.mixture.G) / (2 * h);
    const double dH = (above.mixture.H - below.mixture.H) / (2 * h);
    // Rounding of G (1e-16 of 1e4 J/mol) over 2h, and the h² term.
    EXPECT_NEAR(p.mixture.H, p.mixture.G - c.T * dG, 1e-6 * std::max(1.0, std::fabs(p.mixture.H)));
    EXPECT_NEAR(p.mixture.S, -dG, 1e-6);
    EXPECT_NEAR(p.mixture.Cp, dH, 1e-5 * std::max(1.0, std::fabs(dH)));
    for (const auto& phase : p.phases) {
      const auto s = points.models[std::size_t(phase.phase - 1)]->state_at(phase.x, c.T);
      const double dG_phase = (points.models[std::size_t(phase.phase - 1)]->state_at(phase.x, c.T + h).G -
                               points.models[std::size_t(phase.phase - 1)]->state_at(phase.x, c.T - h).G) /
                              (2 * h);
      EXPECT_NEAR(phase.properties.H, s.G - c.T * dG_phase, 1e-6 * std::max(1.0, std::fabs(s.G)));
      EXPECT_EQ(phase.properties.Cp, 0.0);  // coefficients linear in T
    }
  }
}

TEST(PointEquilibrium, AnInvariantLineGivesThreePhasesWithAmountsOpen) {
  maptest::SystemPoints pb_sn(maptest::example_system("pb-sn-eutectic.txt"));
  const equilibrium::Invariant* eutectic = nullptr;
  for (const auto& invariant : pb_sn.map.invariants)
    if (invariant.kind == equilibrium::InvariantKind::Eutectic) eutectic = &invariant;
  ASSERT_NE(eutectic, nullptr);
  for (double x : {0.4, eutectic->compositions[1], 0.95}) {
    SCOPED_TRACE(x);
    const PointEquilibrium p = pb_sn.calculator.at(eutectic->T, x);
    ASSERT_TRUE(p.invariant);
    ASSERT_EQ(p.phases.size(), 3u);
    EXPECT_EQ(p.phases[1].phase, 1);
    EXPECT_TRUE(std::isnan(p.phases[0].amount));
    EXPECT_TRUE(std::isnan(p.mixture.H));
    EXPECT_FALSE(std::isnan(p.mixture.G));
  }
  // Just off the line, or outside its span, the point is an ordinary one.
  EXPECT_FALSE(pb_sn.calculator.at(eutectic->T + 1e-3, 0.5).invariant);
  EXPECT_FALSE(pb_sn.calculator.at(eutectic->T, 0.1).invariant);

  // A change of three phases left unsolved has a bracket but no
  // compositions: a point within it is an ordinary one.
  equilibrium::Invariant unsolved{eutectic->T, equilibrium::InvariantKind::Unsolved, eutectic->phases, {}};
  unsolved.T_from = eutectic->T - 1e-9;
  unsolved.T_to = eutectic->T + 1e-9;
  const equilibrium::PointCalculator without_solution(pb_sn.solver, std::span(&unsolved, 1));
  const PointEquilibrium p = without_solution.at(eutectic->T, 0.5);
  EXPECT_FALSE(p.invariant);
  EXPECT_FALSE(p.phases.empty());
}

}  // namespace
