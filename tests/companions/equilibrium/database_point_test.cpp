// Points and paths of database phases: closed forms on small fixtures (an
// ideal solution, a compound beside an ideal liquid), the relations every
// equilibrium obeys on Pb-Sn, and its Scheil path down to the eutectic.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/binary_selection.h"
#include "equilibrium/sublattice_phase.h"
#include "equilibrium/database_system.h"
#include "equilibrium/phase_mapping.h"
#include "equilibrium/scheil.h"
#include "source_file.h"
#include "system_points.h"
#include "tdb/tdb_reader.h"

namespace {

using equilibrium::kDatabaseGasConstant;
using equilibrium::PointEquilibrium;

// `file` relative to the source tree.
equilibrium::System database(const std::string& file, const char* A, const char* B) {
  return equilibrium::database_system(equilibrium::select_binary(tdb::read_tdb(test_support::source_file(file)), A, B));
}

// A database system with the range a point calculation checks T against.
equilibrium::System ranged(equilibrium::System system, int from, int to) {
  system.TLOW = from;
  system.THIGH = to;
  return system;
}

// An ideal liquid and a compound AB of -6000 J/mol of atoms: the tangent from
// the compound's point touches the liquid where x·(1 − x) = exp(−12000/RT),
// and there μA = RT·ln(1 − x), μB = RT·ln x.
equilibrium::System ideal_and_compound() { return database("tests/fixtures/ideal_and_compound.tdb", "A", "B"); }

TEST(DatabasePoint, AnIdealSolutionsActivitiesAreItsMoleFractions) {
  equilibrium::System liquid = ideal_and_compound();
  liquid.phases.pop_back();
  maptest::SystemPoints ideal(ranged(liquid, 300, 1500), 50.0);
  for (double T : {300.0, 1111.0})
    for (double x : {0.0, 1e-9, 0.3, 0.5, 1.0}) {
      SCOPED_TRACE(testing::Message() << "T " << T << " x " << x);
      const PointEquilibrium p = ideal.calculator.at(T, x);
      ASSERT_EQ(p.phases.size(), 1u);
      // With R as the energies were formed: 8.314 would miss by 1e-5 of ln x.
      EXPECT_NEAR(p.a_B, x, 1e-13);
      EXPECT_NEAR(p.a_A, 1.0 - x, 1e-13);
    }
}

TEST(DatabasePoint, ACompoundAndALiquidObeyTheLeverRuleOnTheirTangent) {
  maptest::SystemPoints points(ranged(ideal_and_compound(), 300, 1000), 50.0);
  for (double T : {300.0, 600.0, 900.0})
    for (double x : {0.3, 0.7}) {
      SCOPED_TRACE(testing::Message() << "T " << T << " x " << x);
      const double RT = kDatabaseGasConstant * T;
      const double x_low = 0.5 * (1.0 - std::sqrt(1.0 - 4.0 * std::exp(-12000.0 / RT)));
      const double x_liquid = x < 0.5 ? x_low : 1.0 - x_low;
      const PointEquilibrium p = points.calculator.at(T, x, std::array<int, 2>{1, 1});
      ASSERT_EQ(p.phases.size(), 2u);
      const auto& liquid = p.phases[x < 0.5 ? 0 : 1];
      const auto& compound = p.phases[x < 0.5 ? 1 : 0];
      EXPECT_EQ(points.map.system.phases[std::size_t(compound.phase - 1)].name, "AB");
      EXPECT_EQ(compound.x, 0.5);
      EXPECT_NEAR(liquid.x, x_liquid, 1e-8);
      EXPECT_NEAR(liquid.amount, (0.5 - x) / (0.5 - x_liquid), 1e-8);
      EXPECT_NEAR(liquid.amount + compound.amount, 1.0, 1e-12);
      // The tangent is drawn from the compound's point itself.
      EXPECT_NEAR(p.mu_A, RT * std::log1p(-x_liquid), 1e-8);
      EXPECT_NEAR(p.mu_B, RT * std::log(x_liquid), 1e-8);
      EXPECT_NEAR(p.a_A, 1.0 - x_liquid, 1e-8);
      EXPECT_NEAR(p.a_B, x_liquid, 1e-8);
      EXPECT_NEAR(p.mixture.G, (1.0 - x) * p.mu_A + x * p.mu_B, 1e-8);
      // The compound's energies do not depend on T: its H is its G, its S and Cp 0.
      EXPECT_NEAR(compound.properties.H, -6000.0, 1e-4);
      EXPECT_NEAR(compound.properties.S, 0.0, 1e-9);
      EXPECT_NEAR(compound.properties.Cp, 0.0, 1e-6);
    }
}

struct PbSnCase {
  const char* name;
  double T, x;
};

const PbSnCase kPbSnCases[] = {{"liquid alone", 600, 0.5},
                               {"liquid and (Pb)", 500, 0.2},
                               {"liquid and (Sn)", 470, 0.9},
                               {"(Pb) and (Sn)", 420, 0.4},
                               {"(Pb) alone", 400, 0.02}};

const maptest::SystemPoints& pb_sn() {
  static const maptest::SystemPoints points(ranged(database("examples/databases/pbsn.tdb", "PB", "SN"), 300, 900), 5.0);
  return points;
}

TEST(DatabasePoint, PbSnTieLinesHaveEqualPotentialsOnTheirTangent) {
  for (const PbSnCase& c : kPbSnCases) {
    SCOPED_TRACE(c.name);
    const PointEquilibrium p = pb_sn().calculator.at(c.T, c.x);
    if (p.phases.size() != 2) continue;
    const auto a = pb_sn().models[std::size_t(p.phases[0].phase - 1)]->state_at(p.phases[0].x, c.T);
    const auto b = pb_sn().models[std::size_t(p.phases[1].phase - 1)]->state_at(p.phases[1].x, c.T);
    EXPECT_NEAR(a.mu_A, b.mu_A, 1e-9);
    EXPECT_NEAR(a.mu_B, b.mu_B, 1e-9);
    EXPECT_NEAR(p.phases[0].amount * p.phases[0].x + p.phases[1].amount * p.phases[1].x, c.x, 1e-12);
    EXPECT_NEAR(p.mixture.G, (1 - c.x) * p.mu_A + c.x * p.mu_B, 1e-9);
  }
}

// H = G − T·dG/dT, S = −dG/dT and Cp = dH/dT, of each phase at fixed x and of
// the mixture along the equilibrium, by central differences of the whole
// calculation. The database's energies hold T·ln T and T^n terms, so each
// phase has a Cp of its own.
TEST(DatabasePoint, PbSnEnthalpyEntropyAndHeatCapacityMatchFiniteDifferences) {
  const double h = 1e-3;
  for (const PbSnCase& c : kPbSnCases) {
    SCOPED_TRACE(c.name);
    const auto& calculator = pb_sn().calculator;
    const PointEquilibrium below = calculator.at(c.T - h, c.x), p = calculator.at(c.T, c.x),
                           above = calculator.at(c.T + h, c.x);
    const double dG = (above.mixture.G - below.mixture.G) / (2 * h);
    const double dH = (above.mixture.H - below.mixture.H) / (2 * h);
    // Rounding of G (1e-16 of 1e4 J/mol) over 2h, and the h² term.
    EXPECT_NEAR(p.mixture.H, p.mixture.G - c.T * dG, 1e-6 * std::fabs(p.mixture.H));
    EXPECT_NEAR(p.mixture.S, -dG, 1e-6);
    EXPECT_NEAR(p.mixture.Cp, dH, 1e-5 * std::fabs(dH));
    // A second difference needs a wider step: 1e-16 of G over h² is 1e-4 of
    // Cp at h = 0.05 K, and no piece of a function ends that close to a case.
    const double wide = 0.05;
    for (const auto& phase : p.phases) {
      const auto& model = *pb_sn().models[std::size_t(phase.phase - 1)];
      const double G_below = model.state_at(phase.x, c.T - wide).G, G_above = model.state_at(phase.x, c.T + wide).G;
      const double G = model.state_at(phase.x, c.T).G;
      EXPECT_NEAR(phase.properties.S, -(G_above - G_below) / (2 * wide), 1e-6);
      EXPECT_NEAR(phase.properties.Cp, -c.T * (G_above - 2 * G + G_below) / (wide * wide), 1e-4);
      EXPECT_GT(phase.properties.Cp, 20.0);  // near 3R, as a metal's
    }
  }
}

TEST(DatabasePoint, PbSnScheilPathEndsAtTheEutectic) {
  const auto& points = pb_sn();
  const equilibrium::Invariant* eutectic = nullptr;
  for (const auto& invariant : points.map.invariants)
    if (invariant.kind == equilibrium::InvariantKind::Eutectic) eutectic = &invariant;
  ASSERT_NE(eutectic, nullptr);
  EXPECT_NEAR(eutectic->T, 455.0, 5.0);
  const std::vector<double> temperatures = equilibrium::grid_temperatures(points.map.grid);
  for (double x : {0.2, 0.9}) {
    SCOPED_TRACE(x);
    const auto rows = equilibrium::scheil_path(points.calculator, points.map.invariants, x, temperatures);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_TRUE(rows.back().rest_freezes);
    EXPECT_DOUBLE_EQ(rows.back().T, eutectic->T);
    EXPECT_NEAR(rows.back().x_liquid, eutectic->compositions[1], 1e-9);
    for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_GE(rows[k].solid_fraction, rows[k - 1].solid_fraction);
    EXPECT_LT(rows[rows.size() - 2].solid_fraction, 1.0);
  }
}

}  // namespace
