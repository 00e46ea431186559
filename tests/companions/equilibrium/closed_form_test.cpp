// The map against systems whose diagram is known in closed form.
#include <cmath>

#include <gtest/gtest.h>

#include "equilibrium/answer_file_phase.h"
#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_mapping.h"
#include "system_builder.h"

namespace {

using equilibrium::Envelope;
using equilibrium::EnvelopeSolver;
using equilibrium::InvariantKind;
using equilibrium::kGasConstant;

const equilibrium::Invariant* find_kind(const equilibrium::PhaseMap& map, InvariantKind kind) {
  for (const auto& invariant : map.invariants)
    if (invariant.kind == kind) return &invariant;
  return nullptr;
}

TEST(ClosedForm, IdealLensTieLinesMatchTheExactSolution) {
  const equilibrium::System system = maptest::ideal_lens();
  EnvelopeSolver solver(system);
  for (double T : {1000.5, 1001.0, 1050.0, 1100.0, 1163.25, 1199.0, 1199.9}) {
    SCOPED_TRACE(T);
    const double RT = kGasConstant * T;
    const double kA = std::exp(-(-10000 + 10 * T) / RT), kB = std::exp(-(-12000 + 10 * T) / RT);
    const double x_liquid = (kA - 1) / (kA - kB), x_solid = kB * x_liquid;
    const Envelope envelope = solver.at(T);
    ASSERT_EQ(envelope.tielines.size(), 1u);
    EXPECT_EQ(envelope.phases, (std::vector<int>{1, 2}));
    EXPECT_NEAR(envelope.tielines[0].x_a, x_liquid, 1e-12 * std::max(1.0, x_liquid * 1e3));
    EXPECT_NEAR(envelope.tielines[0].x_b, x_solid, 1e-12 * std::max(1.0, x_solid * 1e3));
    EXPECT_NEAR(envelope.tielines[0].x_a / x_liquid, 1.0, 1e-9);
  }
  // Outside the lens one phase is stable everywhere.
  EXPECT_EQ(solver.at(995).phases, (std::vector<int>{2}));
  EXPECT_EQ(solver.at(1205).phases, (std::vector<int>{1}));
}

TEST(ClosedForm, IdealLensMeltingPointsAreExact) {
  const equilibrium::PhaseMap map = equilibrium::compute_map(maptest::ideal_lens(), {990, 1210, 1});
  ASSERT_EQ(map.invariants.size(), 2u);
  EXPECT_EQ(map.invariants[0].kind, InvariantKind::Melting);
  EXPECT_DOUBLE_EQ(map.invariants[0].T, 1000.0);
  EXPECT_EQ(map.invariants[0].compositions, (std::vector<double>{0, 0}));
  EXPECT_DOUBLE_EQ(map.invariants[1].T, 1200.0);
  EXPECT_EQ(map.invariants[1].phases, (std::vector<int>{2, 1}));
}

// A symmetric regular solution's binodal solves R·T·ln(x/(1−x)) + Ω·(1−2x) = 0
// below the spinodal; found here by bisection, independently of the map.
double regular_binodal(double omega, double T) {
  const double RT = kGasConstant * T;
  const double spinodal = 0.5 * (1 - std::sqrt(1 - 2 * RT / omega));
  double lo = 1e-300, hi = spinodal;
  for (int k = 0; k < 2000 && hi - lo > 0; ++k) {
    const double mid = 0.5 * (lo + hi);
    if (mid == lo || mid == hi) break;
    (RT * std::log(mid / (1 - mid)) + omega * (1 - 2 * mid) < 0 ? lo : hi) = mid;
  }
  return lo;
}

TEST(ClosedForm, RegularSolutionGapFollowsItsBinodal) {
  const double omega = 20000;
  EnvelopeSolver solver(maptest::regular_solution(omega));
  for (double T : {300.0, 700.0, 1000.0, 1150.0, 1200.0, 1202.0}) {
    SCOPED_TRACE(T);
    const Envelope envelope = solver.at(T);
    ASSERT_EQ(envelope.tielines.size(), 1u);
    EXPECT_EQ(envelope.phases, (std::vector<int>{1, 1}));
    const double x = regular_binodal(omega, T);
    EXPECT_NEAR(envelope.tielines[0].x_a, x, 1e-12);
    EXPECT_NEAR(envelope.tielines[0].x_b, 1 - x, 1e-12);
  }
  EXPECT_EQ(solver.at(1203).tielines.size(), 0u);
}

TEST(ClosedForm, CriticalPointOfARegularSolutionIsOmegaOver2R) {
  for (double omega : {10000.0, 20000.0, 33333.0}) {
    SCOPED_TRACE(omega);
    const double Tc = omega / (2 * kGasConstant);
    const equilibrium::PhaseMap map = equilibrium::compute_map(maptest::regular_solution(omega), {300, 2100, 1});
    const auto* critical = find_kind(map, InvariantKind::Critical);
    ASSERT_NE(critical, nullptr);
    EXPECT_NEAR(critical->T, Tc, 1e-6);
    EXPECT_EQ(critical->phases, (std::vector<int>{1}));
    EXPECT_NEAR(critical->compositions[0], 0.5, 1e-9);
  }
}

TEST(ClosedForm, CongruentMeltingOfTheIntermediatePhase) {
  // G_g − G_liquid = 10·T − 2000·x − 30000·x(1−x): touches zero with zero
  // slope at x = 8/15, T = 2560/3.
  const equilibrium::PhaseMap map = equilibrium::compute_map(maptest::intermediate_phase(), {800, 900, 1});
  const auto* congruent = find_kind(map, InvariantKind::Congruent);
  ASSERT_NE(congruent, nullptr);
  EXPECT_NEAR(congruent->T, 2560.0 / 3.0, 1e-6);
  EXPECT_NEAR(congruent->compositions[0], 8.0 / 15.0, 1e-9);
  EXPECT_EQ(congruent->phases, (std::vector<int>{1, 4}));
}

}  // namespace
