// The Einstein and two-state terms against their closed forms: G, the heat
// capacity the Einstein term implies, the per-atom count of a compound, and
// the derivatives the minimisers take, on one sublattice and on two.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/binary_selection.h"
#include "equilibrium/many_sublattice_phase.h"
#include "equilibrium/site_energy.h"
#include "equilibrium/sublattice_phase.h"
#include "tdb/tdb_reader.h"
#include "example_database.h"

namespace {

using equilibrium::EnergyAtX;

constexpr double R = 8.31451;

const char* const kDatabase = R"(
 ELEMENT VA VACUUM 0 0 0 !
 ELEMENT A FCC 10 0 0 !
 ELEMENT B FCC 20 0 0 !
 TYPE_DEFINITION & GES A_P_D ONE MAGNETIC -3 0.28 !
 TYPE_DEFINITION K GES A_P_D TWO MAGNETIC -1 0.4 !
 PHASE EIN % 1 1 !
 CONSTITUENT EIN :A,B : !
 PARAMETER G(EIN,A;0) 10 -1000; 6000 N !
 PARAMETER G(EIN,B;0) 10 -3000+2*T; 6000 N !
 PARAMETER G(EIN,A,B;0) 10 4000; 6000 N !
 PARAMETER THETA(EIN,A;0) 10 300; 6000 N !
 PARAMETER THETA(EIN,B;0) 10 180+0.01*T; 6000 N !
 PARAMETER THETA(EIN,A,B;0) 10 60; 6000 N !
 PHASE LNEIN % 1 1 !
 CONSTITUENT LNEIN :A,B : !
 PARAMETER G(LNEIN,A;0) 10 -1000; 6000 N !
 PARAMETER G(LNEIN,B;0) 10 -3000; 6000 N !
 PARAMETER LNTH(LNEIN,A;0) 10 LN(300); 6000 N !
 PARAMETER LNTH(LNEIN,B;0) 10 LN(180); 6000 N !
 PARAMETER LNTH(LNEIN,A,B;0) 10 0.2; 6000 N !
 PHASE LIQ % 1 1 !
 CONSTITUENT LIQ :A,B : !
 PARAMETER G(LIQ,A;0) 10 500; 6000 N !
 PARAMETER G(LIQ,B;0) 10 -700-T; 6000 N !
 PARAMETER GD(LIQ,A;0) 10 8000-4*T; 6000 N !
 PARAMETER GD(LIQ,B;0) 10 -2E6; 6000 N !
 PARAMETER GD(LIQ,A,B;1) 10 1500; 6000 N !
 PHASE EINC % 2 1 2 !
 CONSTITUENT EINC :A : B : !
 PARAMETER G(EINC,A:B;0) 10 -9000; 6000 N !
 PARAMETER THETA(EINC,A:B;0) 10 250; 6000 N !
 PHASE ONE %& 1 1 !
 CONSTITUENT ONE :A,B : !
 PARAMETER G(ONE,A;0) 10 0; 6000 N !
 PARAMETER G(ONE,B;0) 10 -500; 6000 N !
 PARAMETER G(ONE,A,B;0) 10 -3000; 6000 N !
 PARAMETER TC(ONE,A;0) 10 1043; 6000 N !
 PARAMETER TC(ONE,B;0) 10 -300; 6000 N !
 PARAMETER BMAGN(ONE,A;0) 10 2.22; 6000 N !
 PARAMETER BMAGN(ONE,B;0) 10 -0.5; 6000 N !
 PARAMETER LNTH(ONE,A;0) 10 LN(320); 6000 N !
 PARAMETER LNTH(ONE,B;0) 10 LN(200); 6000 N !
 PARAMETER GD(ONE,A;0) 10 6000-2*T; 6000 N !
 PARAMETER GD(ONE,B;0) 10 3000; 6000 N !
 PHASE TWO %K 2 1 1 !
 CONSTITUENT TWO :A,B : A,B : !
 PARAMETER G(TWO,A:A;0) 10 0; 6000 N !
 PARAMETER G(TWO,A:B;0) 10 -4000; 6000 N !
 PARAMETER G(TWO,B:A;0) 10 -3500; 6000 N !
 PARAMETER G(TWO,B:B;0) 10 -800; 6000 N !
 PARAMETER G(TWO,A,B:*;0) 10 2000; 6000 N !
 PARAMETER TC(TWO,A:*;0) 10 900; 6000 N !
 PARAMETER TC(TWO,B:A;0) 10 -600; 6000 N !
 PARAMETER TC(TWO,B:B;0) 10 300; 6000 N !
 PARAMETER TC(TWO,A:A,B;0) 10 400; 6000 N !
 PARAMETER BMAGN(TWO,*:A;0) 10 1.5; 6000 N !
 PARAMETER BMAGN(TWO,*:B;0) 10 -0.8; 6000 N !
 PARAMETER THETA(TWO,A:*;0) 10 310; 6000 N !
 PARAMETER THETA(TWO,B:*;0) 10 210; 6000 N !
 PARAMETER THETA(TWO,*:A,B;1) 10 40; 6000 N !
 PARAMETER GD(TWO,*:A;0) 10 2500-T; 6000 N !
 PARAMETER GD(TWO,*:B;0) 10 900; 6000 N !
)";

const equilibrium::BinarySelection& selection() {
  static const equilibrium::BinarySelection s = equilibrium::select_binary(tdb::read_tdb(kDatabase), "A", "B");
  return s;
}

const tdb::PhaseDescription& description(const std::string& name) { return maptest::phase_named(selection(), name); }

EnergyAtX at(const std::string& phase, double x, double T) {
  return equilibrium::sublattice_phase(description(phase), "A", "B")->energy_at(T)->at(x, 1.0 - x);
}

double G(const std::string& phase, double x, double T) { return at(phase, x, T).G; }

double entropy(double x) { return (x > 0 ? x * std::log(x) : 0.0) + (x < 1 ? (1 - x) * std::log1p(-x) : 0.0); }
double einstein(double theta, double T) { return 3 * R * T * std::log1p(-std::exp(-theta / T)); }
double two_state(double gd, double T) { return -R * T * std::log1p(std::exp(-gd / (R * T))); }

// Relative to the value, or to 1 J/mol where the value passes through 0.
void expect_relative(double actual, double expected, double relative) {
  EXPECT_NEAR(actual, expected, relative * std::max(std::abs(expected), 1.0));
}

// The slopes in x and T a phase reports against central differences of its G.
void expect_slopes_of_G(const std::string& phase, double x, double T) {
  const EnergyAtX e = at(phase, x, T);
  // A wider step for the curvature: G may be 10⁶ J/mol where G″ is 10⁴.
  const double h = 1e-5, h2 = 1e-4, dT = 1e-3 * T;
  expect_relative(e.dG_dx, (G(phase, x + h, T) - G(phase, x - h, T)) / (2 * h), 1e-6);
  expect_relative(e.d2G_dx2, (G(phase, x + h2, T) - 2 * e.G + G(phase, x - h2, T)) / (h2 * h2), 1e-4);
  expect_relative(e.dG_dT, (G(phase, x, T + dT) - G(phase, x, T - dT)) / (2 * dT), 1e-5);
}

TEST(ThirdGenerationEnergy, EveryPhaseOfTheFixtureIsTaken) {
  EXPECT_TRUE(selection().left_out.empty());
  EXPECT_EQ(selection().phases.size(), 6u);
}

TEST(ThirdGenerationEnergy, EinsteinTermIsItsFormulaWithThetaInterpolatedAsWritten) {
  for (double T : {40.0, 300.0, 1500.0})
    for (double x : {0.0, 0.3, 0.85}) {
      SCOPED_TRACE("x=" + std::to_string(x) + " T=" + std::to_string(T));
      const double theta = (1 - x) * 300 + x * (180 + 0.01 * T) + x * (1 - x) * 60;
      const double polynomial = (1 - x) * -1000 + x * (-3000 + 2 * T) + x * (1 - x) * 4000;
      expect_relative(G("EIN", x, T), polynomial + R * T * entropy(x) + einstein(theta, T), 1e-12);
      // The database's ln θ mixes geometrically.
      const double log_theta = (1 - x) * std::log(300.0) + x * std::log(180.0) + x * (1 - x) * 0.2;
      expect_relative(G("LNEIN", x, T),
                      (1 - x) * -1000 + x * -3000 + R * T * entropy(x) + einstein(std::exp(log_theta), T), 1e-12);
      if (x > 0) {
        expect_slopes_of_G("EIN", x, T);
        expect_slopes_of_G("LNEIN", x, T);
      }
    }
}

TEST(ThirdGenerationEnergy, EinsteinHeatCapacityFromTheMapsOwnG) {
  // Pure A: G's polynomial is a constant, so Cp = −T·∂²G/∂T² is the
  // Einstein term's alone, 3R·z²·e^z/(e^z − 1)² with z = θ/T.
  for (double T : {30.0, 100.0, 300.0, 2000.0}) {
    SCOPED_TRACE("T=" + std::to_string(T));
    const double h = 1e-3 * T;
    const double Cp = -T * (G("EIN", 0.0, T + h) - 2 * G("EIN", 0.0, T) + G("EIN", 0.0, T - h)) / (h * h);
    const double z = 300.0 / T;
    expect_relative(Cp, 3 * R * z * z * std::exp(z) / (std::expm1(z) * std::expm1(z)), 1e-5);
  }
}

TEST(ThirdGenerationEnergy, EinsteinTermCountsEveryAtomOfACompound) {
  // (A)1(B)2: three atoms per formula unit, each with its Einstein term.
  for (double T : {50.0, 700.0}) expect_relative(G("EINC", 2.0 / 3.0, T), -9000.0 / 3 + einstein(250, T), 1e-12);
}

TEST(ThirdGenerationEnergy, TwoStateTermIsItsFormulaWithoutOverflow) {
  // G_d of B is −2·10⁶ J/mol: e^(−G_d/RT) overflows near B at 300 K, where
  // the term is G_d itself.
  for (double T : {300.0, 1000.0, 2500.0})
    for (double x : {0.0, 0.4, 0.95, 1.0}) {
      SCOPED_TRACE("x=" + std::to_string(x) + " T=" + std::to_string(T));
      const double gd = (1 - x) * (8000 - 4 * T) + x * -2e6 + x * (1 - x) * (1 - 2 * x) * 1500;
      const double expected =
          (1 - x) * 500 + x * (-700 - T) + R * T * entropy(x) + (gd / (R * T) < -700 ? gd : two_state(gd, T));
      expect_relative(G("LIQ", x, T), expected, 1e-12);
      if (x > 0 && x < 1) expect_slopes_of_G("LIQ", x, T);
    }
}

// The general model of any number of sublattices takes a solution phase too:
// with magnetism, ln θ and G_d, both must give one energy.
TEST(ThirdGenerationEnergy, SolutionAndGeneralModelsAgreeWithEveryTermAtOnce) {
  for (double T : {150.0, 800.0, 1400.0})
    for (double x : {0.05, 0.5, 0.9}) {
      SCOPED_TRACE("x=" + std::to_string(x) + " T=" + std::to_string(T));
      const EnergyAtX usual = at("ONE", x, T);
      const EnergyAtX general =
          equilibrium::ManySublatticePhase(description("ONE"), "A", "B").energy_at(T)->at(x, 1 - x);
      expect_relative(general.G, usual.G, 1e-12);
      expect_relative(general.dG_dx, usual.dG_dx, 1e-8);
      expect_relative(general.d2G_dx2, usual.d2G_dx2, 1e-6);
      expect_relative(general.dG_dT, usual.dG_dT, 1e-9);
      expect_slopes_of_G("ONE", x, T);
    }
}

// Two mixing sublattices, each with its own Curie temperature, moment,
// Einstein temperature and G_d, antiferromagnetic in part: the energy's
// gradient, Hessian and T-slope against differences of its own g.
TEST(ThirdGenerationEnergy, SiteFractionDerivativesOnTwoMixingSublattices) {
  const tdb::PhaseDescription& two = description("TWO");
  ASSERT_TRUE(two.magnetic);
  const equilibrium::SiteSpace space = equilibrium::site_space(two, "A", "B");
  const std::vector<equilibrium::SiteTerm> terms = equilibrium::site_terms(two, space);
  const std::vector<std::vector<double>> points = {
      {0.9, 0.1, 0.2, 0.8},
      {0.3, 0.7, 0.6, 0.4},
      {0.05, 0.95, 0.02, 0.98},
      {0.5, 0.5, 0.5, 0.5},
      {0.02, 0.98, 0.9, 0.1}};  // Tc below 0 here and β at the first: each through the factor
  for (double T : {120.0, 500.0, 1300.0}) {
    const equilibrium::SiteEnergy energy(space, terms, two.magnetic, T);
    for (const std::vector<double>& y : points) {
      SCOPED_TRACE("T=" + std::to_string(T) + " y_B=" + std::to_string(y[1]) + "," + std::to_string(y[3]));
      equilibrium::SiteEnergyAt e;
      energy.at(y, true, e);
      expect_relative(e.g, energy.g(y), 1e-13);
      const double h = 1e-6;
      for (std::size_t i = 0; i < y.size(); ++i) {
        std::vector<double> up = y, down = y;
        up[i] += h, down[i] -= h;
        expect_relative(e.gradient[i], (energy.g(up) - energy.g(down)) / (2 * h), 1e-6);
        equilibrium::SiteEnergyAt above, below;
        energy.at(up, false, above);
        energy.at(down, false, below);
        for (std::size_t j = 0; j < y.size(); ++j)
          expect_relative(e.hessian[i * y.size() + j], (above.gradient[j] - below.gradient[j]) / (2 * h), 1e-5);
      }
      const double dT = 1e-3 * T;
      const equilibrium::SiteEnergy hotter(space, terms, two.magnetic, T + dT),
          colder(space, terms, two.magnetic, T - dT);
      expect_relative(e.g_T, (hotter.g(y) - colder.g(y)) / (2 * dT), 1e-5);
    }
  }
}

}  // namespace
