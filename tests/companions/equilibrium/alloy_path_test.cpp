// The equilibrium path and the Scheil path of one alloy, against closed forms
// where the solids dissolve nothing, and against the map's invariants.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/alloy_path.h"
#include "equilibrium/answer_file_phase.h"
#include "equilibrium/phase_mapping.h"
#include "equilibrium/scheil.h"
#include "example_file.h"
#include "system_builder.h"
#include "system_points.h"

namespace {

using equilibrium::kGasConstant;

// An ideal liquid over pure A (melting at 1000 K) and pure B (at 800 K): a
// solid with the other component costs 3·10^5 J/mol, so dissolves less than
// 1e-20 of it.
// The liquidus of A is 1 − x = exp((−10000 + 10·T)/(R·T)).
equilibrium::System no_solubility() {
  return maptest::system_of(
      {maptest::phase(0, 0, 0, 0, 0), maptest::phase(-10000, 10, 3e5, 0, 0), maptest::phase(3e5, 0, -8000, 10, 0)}, 500,
      1100);
}

double liquidus_of_A(double T) { return -std::expm1((-10000 + 10 * T) / (kGasConstant * T)); }

TEST(ScheilPath, WithoutSolubilityTheLiquidFollowsTheLiquidusAndTheRestFreezesAtTheEutectic) {
  maptest::SystemPoints points(no_solubility());
  ASSERT_EQ(points.map.invariants.front().kind, equilibrium::InvariantKind::Eutectic);
  const equilibrium::Invariant& eutectic = points.map.invariants.front();
  const double x0 = 0.2;
  const auto temperatures = equilibrium::grid_temperatures({500, 1100, 2.5});
  const auto rows = equilibrium::scheil_path(points.calculator, points.map.invariants, x0, temperatures);
  ASSERT_GE(rows.size(), 4u);

  const auto liquidus = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.solid_phase != 0; }) - 1;
  ASSERT_GT(liquidus, rows.begin());
  EXPECT_NEAR(liquidus_of_A(liquidus->T), x0, 1e-9);
  EXPECT_EQ(liquidus->solid_fraction, 0.0);
  for (auto row = liquidus + 1; row + 2 < rows.end(); ++row) {
    SCOPED_TRACE(row->T);
    EXPECT_EQ(row->solid_phase, 2);
    EXPECT_NEAR(row->x_liquid, liquidus_of_A(row->T), 1e-10);
    EXPECT_NEAR(row->solid_fraction, 1.0 - x0 / row->x_liquid, 1e-10);
  }
  const auto& at_eutectic = rows[rows.size() - 2];
  EXPECT_EQ(at_eutectic.T, eutectic.T);
  EXPECT_NEAR(at_eutectic.x_liquid, eutectic.compositions[1], 1e-12);
  EXPECT_NEAR(at_eutectic.solid_fraction, 1.0 - x0 / eutectic.compositions[1], 1e-10);
  EXPECT_TRUE(rows.back().rest_freezes);
  EXPECT_EQ(rows.back().solid_fraction, 1.0);
  EXPECT_EQ(rows.back().T, eutectic.T);
}

TEST(ScheilPath, SolidsThatDissolveSomeStillEndAtTheEutecticWithLessSolidThanEquilibrium) {
  maptest::SystemPoints points(maptest::example_system("pb-sn-eutectic.txt"));
  const auto temperatures = equilibrium::grid_temperatures({400, 610, 0.25});
  const double x0 = 0.1;  // in equilibrium it freezes into (Pb) alone, above the eutectic
  const auto scheil = equilibrium::scheil_path(points.calculator, points.map.invariants, x0, temperatures);
  ASSERT_FALSE(scheil.empty());
  EXPECT_TRUE(scheil.back().rest_freezes);
  EXPECT_NEAR(scheil.back().T, 454.33563826459346, 1e-6);
  const double solid_before = scheil[scheil.size() - 2].solid_fraction;
  EXPECT_GT(solid_before, 0.8);
  EXPECT_LT(solid_before, 1.0);
  for (std::size_t k = 1; k < scheil.size(); ++k) EXPECT_GE(scheil[k].solid_fraction, scheil[k - 1].solid_fraction);

  // The integration is of second order: a tenth of the step, about a
  // hundredth of the difference from a path at a hundredth of it.
  const auto coarse = equilibrium::scheil_path(points.calculator, points.map.invariants, x0,
                                               equilibrium::grid_temperatures({400, 610, 2.5}));
  const auto fine = equilibrium::scheil_path(points.calculator, points.map.invariants, x0,
                                             equilibrium::grid_temperatures({400, 610, 0.025}));
  const auto at_570 = [](const auto& rows) {
    return std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.T == 570.0; })->solid_fraction;
  };
  const double coarse_error = std::fabs(at_570(coarse) - at_570(fine));
  const double error = std::fabs(at_570(scheil) - at_570(fine));
  EXPECT_LT(error, 3e-5);
  EXPECT_GT(coarse_error / error, 50.0);
}

TEST(ScheilPath, APureComponentFreezesAtOnceAtItsMeltingPoint) {
  maptest::SystemPoints points(maptest::example_system("pb-sn-eutectic.txt"));
  const auto temperatures = equilibrium::grid_temperatures({400, 610, 5});
  struct Case {
    double x, melting;
    int solid;
  };
  for (const Case& c : {Case{0.0, 4770 / 7.9419, 2}, Case{1.0, 7030 / 13.9186, 3}}) {
    SCOPED_TRACE(c.x);
    const auto rows = equilibrium::scheil_path(points.calculator, points.map.invariants, c.x, temperatures);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_NEAR(rows.back().T, c.melting, 1e-9);
    EXPECT_TRUE(rows.back().rest_freezes);
    EXPECT_EQ(rows.back().solid_phase, c.solid);
    EXPECT_EQ(rows[rows.size() - 2].solid_fraction, 0.0);
  }
}

TEST(EquilibriumPath, InvariantsAreRowsOfTheirOwnAndAmountsSumToOne) {
  maptest::SystemPoints points(maptest::example_system("pb-sn-eutectic.txt"));
  const auto temperatures = equilibrium::grid_temperatures({400, 610, 1});
  const auto rows = equilibrium::equilibrium_path(points.calculator, points.map.invariants, 0.4, temperatures);
  ASSERT_EQ(rows.size(), temperatures.size() + 1);
  int invariants = 0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(rows[k].T);
    if (k > 0) {
      EXPECT_GT(rows[k].T, rows[k - 1].T);
    }
    if (rows[k].invariant) {
      ++invariants;
      EXPECT_EQ(rows[k].T, 454.33563826459346);
      EXPECT_EQ(rows[k].phases.size(), 3u);
      continue;
    }
    double amount = 0.0, x = 0.0;
    for (const auto& phase : rows[k].phases) {
      amount += phase.amount;
      x += phase.amount * phase.x;
    }
    EXPECT_NEAR(amount, 1.0, 1e-12);
    EXPECT_NEAR(x, 0.4, 1e-12);
  }
  EXPECT_EQ(invariants, 1);
  EXPECT_EQ(rows.back().phases.size(), 1u);  // liquid at 610 K
}

}  // namespace
