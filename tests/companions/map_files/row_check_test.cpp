// The check of the program's rows: each pair classified, the stable
// tie-lines a row lacks listed.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "equilibrium/common_tangent.h"
#include "equilibrium/phase_model.h"
#include "equilibrium/lower_envelope.h"
#include "map_files/row_check.h"
#include "system_builder.h"

namespace {

using map_files::Verdict;

TEST(RowCheck, EveryKindOfPairInOneRow) {
  // The one-fcc eutectic at 1000 K, below its eutectic: the stable state is
  // the fcc gap alone; a liquid + fcc tangent exists there but the gap
  // undercuts it.
  const equilibrium::System system = maptest::one_fcc_eutectic();
  equilibrium::EnvelopeSolver solver(system);
  const equilibrium::Envelope stable = solver.at(1000);
  ASSERT_EQ(stable.tielines.size(), 1u);
  const auto liquid = equilibrium::phase_model(system.phases[0])->curve_at(1000);
  const auto fcc = equilibrium::phase_model(system.phases[1])->curve_at(1000);
  const auto metastable = equilibrium::refine_common_tangent(*fcc, *liquid, 0.1, 0.35);
  ASSERT_TRUE(metastable.has_value());

  const double gap_a = stable.tielines[0].x_a, gap_b = stable.tielines[0].x_b;
  const results::ResultRow row{1000, {metastable->x_b, metastable->x_a, gap_b + 5e-5, gap_a - 5e-5, 0.3, 0.6, 0.5}};
  const auto checks = map_files::check_rows(system, {row});
  ASSERT_EQ(checks.size(), 1u);
  const auto& check = checks[0];
  ASSERT_EQ(check.tielines.size(), 4u);
  EXPECT_EQ(check.tielines[0].verdict, Verdict::Metastable);
  EXPECT_EQ(check.tielines[1].verdict, Verdict::Stable);  // reversed, within 1e-4
  EXPECT_EQ(check.tielines[2].verdict, Verdict::OutOfPlace);
  EXPECT_EQ(check.tielines[3].verdict, Verdict::OutOfPlace);
  EXPECT_TRUE(std::isnan(check.tielines[3].x_second));
  EXPECT_TRUE(check.missed.empty());
  EXPECT_FALSE(check.agrees());
}

TEST(RowCheck, RowsAgreeOnlyWhenTheyHoldEveryStableTieLine) {
  const equilibrium::System system = maptest::intermediate_phase();
  equilibrium::EnvelopeSolver solver(system);
  const equilibrium::Envelope at_800 = solver.at(800);
  ASSERT_EQ(at_800.tielines.size(), 3u);
  results::ResultRow full{800, {}}, partial{800, {}}, alone{1250, {}}, empty_above{700, {}};
  for (const auto& t : at_800.tielines) full.values.insert(full.values.end(), {t.x_a, t.x_b});
  partial.values = {at_800.tielines[2].x_b, at_800.tielines[2].x_a};
  const auto checks = map_files::check_rows(system, {full, partial, alone, empty_above});
  EXPECT_TRUE(checks[0].agrees());
  EXPECT_FALSE(checks[1].agrees());
  ASSERT_EQ(checks[1].missed.size(), 2u);
  EXPECT_EQ(checks[1].missed[0].phase_a, 2);
  EXPECT_EQ(checks[1].missed[0].phase_b, 1);
  EXPECT_TRUE(checks[2].agrees());  // the liquid alone at 1250 K
  EXPECT_FALSE(checks[3].agrees());
  EXPECT_EQ(checks[3].missed.size(), 2u);
}

}  // namespace
