// The Gibbs energy of database phases per mole of atoms: solutions, compounds,
// a solution beside a fixed sublattice, magnetic ordering, and two mixing
// sublattices whose internal minimum must be the global one. Expected values
// were worked out independently at 40 digits; derivatives are checked to
// 1e-9 relative, which only exact formulas meet.
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "equilibrium/binary_selection.h"
#include "equilibrium/compound_phase.h"
#include "equilibrium/phase_model.h"
#include "equilibrium/solution_phase.h"
#include "equilibrium/sublattice_phase.h"
#include "equilibrium/two_sublattice_phase.h"
#include "tdb/tdb_reader.h"
#include "example_database.h"
#include "source_file.h"

namespace {

using equilibrium::EnergyAtX;
using equilibrium::SublatticePhase;

const char* const kModels = R"(
 ELEMENT VA VACUUM 0 0 0 !
 ELEMENT A FCC 10 0 0 !
 ELEMENT B FCC 20 0 0 !
 PHASE SOL % 2 1 3 !
 CONSTITUENT SOL :A,B : VA : !
 PARAMETER G(SOL,A:VA;0) 300 -1000-20*T; 6000 N !
 PARAMETER G(SOL,B:VA;0) 300 +2000-25*T+T*LN(T); 6000 N !
 PARAMETER G(SOL,A,B:VA;0) 300 +10000-3*T; 6000 N !
 PARAMETER G(SOL,A,B:VA;1) 300 -4000; 6000 N !
 PARAMETER G(SOL,A,B:VA;2) 300 -2500; 6000 N !
 PHASE CMP % 2 1 2 !
 CONSTITUENT CMP :A : B : !
 PARAMETER G(CMP,A:B;0) 300 -30000+6*T; 6000 N !
 PHASE SIDE % 2 1 2 !
 CONSTITUENT SIDE :A,B : B : !
 PARAMETER G(SIDE,A:B;0) 300 -27000; 6000 N !
 PARAMETER G(SIDE,B:B;0) 300 +3000; 6000 N !
 PARAMETER G(SIDE,A,B:B;0) 300 -8000; 6000 N !
 TYPE_DEFINITION & GES A_P_D MAG MAGNETIC -3 0.28 !
 PHASE MAG %& 2 1 3 !
 CONSTITUENT MAG :A,B : VA : !
 PARAMETER G(MAG,A:VA;0) 300 1000; 6000 N !
 PARAMETER G(MAG,B:VA;0) 300 2000; 6000 N !
 PARAMETER G(MAG,A,B:VA;0) 300 -5000; 6000 N !
 PARAMETER TC(MAG,A:VA;0) 300 1043; 6000 N !
 PARAMETER TC(MAG,B:VA;0) 300 -300; 6000 N !
 PARAMETER TC(MAG,A,B:VA;0) 300 200; 6000 N !
 PARAMETER TC(MAG,A,B:VA;1) 300 100; 6000 N !
 PARAMETER BMAGN(MAG,A:VA;0) 300 2.22; 6000 N !
 PARAMETER BMAGN(MAG,B:VA;0) 300 -0.5; 6000 N !
 PHASE LAVES % 2 2 1 !
 CONSTITUENT LAVES :A,B : A,B : !
 PARAMETER G(LAVES,A:A;0) 300 0; 6000 N !
 PARAMETER G(LAVES,A:B;0) 300 -12000; 6000 N !
 PARAMETER G(LAVES,B:A;0) 300 -13000; 6000 N !
 PARAMETER G(LAVES,B:B;0) 300 0; 6000 N !
 PARAMETER G(LAVES,A,B:*;0) 300 40000; 6000 N !
 PARAMETER G(LAVES,*:A,B;0) 300 20000; 6000 N !
 PHASE ORDERED % 3 2 3 3 !
 CONSTITUENT ORDERED :A,B : A,B : B : !
 PARAMETER G(ORDERED,B:A:B;0) 300 -583564.31+2.68514*T; 6000 N !
 PARAMETER G(ORDERED,B:B:B;0) 300 40000+20*T; 6000 N !
 PARAMETER G(ORDERED,A:A:B;0) 300 -206191.45+16.49531*T; 6000 N !
 PARAMETER G(ORDERED,A:B:B;0) 300 417372.85+33.81017*T; 6000 N !
 PARAMETER G(ORDERED,A,B:A:B;0) 300 -500000+40*T; 6000 N !
 PARAMETER G(ORDERED,A,B:B:B;0) 300 -500000+40*T; 6000 N !
 PARAMETER G(ORDERED,A:A,B:B;0) 300 43024.29-3.44194*T; 6000 N !
 PARAMETER G(ORDERED,B:A,B:B;0) 300 43024.29-3.44194*T; 6000 N !
)";

const equilibrium::BinarySelection& models() {
  static const equilibrium::BinarySelection selection = equilibrium::select_binary(tdb::read_tdb(kModels), "A", "B");
  return selection;
}

std::shared_ptr<const SublatticePhase> phase(const std::string& name) {
  return equilibrium::sublattice_phase(maptest::phase_named(models(), name), "A", "B");
}

void expect_close(double actual, double expected, double relative) {
  EXPECT_NEAR(actual, expected, relative * std::abs(expected));
}

TEST(PhaseModel, ClosedFormsOfSolutionsCompoundsAndMagneticOrdering) {
  struct Case {
    const char* phase;
    double x, T;
    double G, dG_dx, d2G_dx2, dG_dT;
  };
  const Case cases[] = {
      // RK orders 0 to 2, the order-1 term written B,A: its sign flips.
      {"SOL", 0.1, 500, -11657.722411625356, -1127.1188110427888, 62591.722222222222, -22.751444823250711},
      {"SOL", 0.5, 1000, -22559.301524746402, 6907.7552789821371, 14258.04, -25.059301524746402},
      {"SOL", 0.83, 1700, -34603.004550140254, 25497.445360166794, 82602.819277108434, -21.359912147141326},
      // (A,B)1(B)2: x from 2/3 to 1, three atoms per formula unit.
      {"SIDE", 0.7, 400, -8600.387417745724, 16292.461711796892, 158860.13333333333, -0.9009685443643101},
      {"SIDE", 0.9, 900, -4083.7112044235297, 39540.379879851207, 154900.84285714286, -1.6930124493594774},
      // Ferromagnetic below and above Tc; antiferromagnetic near B (Tc and β divided by −3).
      {"MAG", 0.3, 800, -3933.4544454408596, -5340.8675162845408, 30435.525651369548, -4.4660024495001122},
      {"MAG", 0.3, 1500, -7378.2096453769953, -11464.739645421008, 68542.812972215954, -5.0532934795783074},
      {"MAG", 0.9, 30, 1359.5027185823308, 5203.0744635149405, 6756.4070899118859, -2.177603759698854},
      {"MAG", 0.9, 100, 1179.6140154899513, 6821.2988312012568, 18967.34504426967, -2.6990883768721294},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.phase) + " x=" + std::to_string(c.x) + " T=" + std::to_string(c.T));
    const EnergyAtX e = phase(c.phase)->energy_at(c.T)->at(c.x, 1.0 - c.x);
    expect_close(e.G, c.G, 1e-12);
    expect_close(e.dG_dx, c.dG_dx, 1e-9);
    expect_close(e.d2G_dx2, c.d2G_dx2, 1e-9);
    expect_close(e.dG_dT, c.dG_dT, 1e-9);
  }
  const auto compound = phase("CMP");
  EXPECT_NE(dynamic_cast<const equilibrium::CompoundPhase*>(compound.get()), nullptr);
  EXPECT_TRUE(compound->is_point());
  EXPECT_EQ(compound->x_min(), 2.0 / 3.0);
  EXPECT_EQ(compound->x_max(), 2.0 / 3.0);
  expect_close(compound->energy_at(800)->at(2.0 / 3.0, 1.0 / 3.0).G, -8400.0, 1e-15);
  EXPECT_EQ(compound->energy_at(800)->at(0.6, 0.4).G, INFINITY);
  EXPECT_EQ(phase("SIDE")->x_min(), 2.0 / 3.0);
  EXPECT_NE(dynamic_cast<const equilibrium::SolutionPhase*>(phase("SIDE").get()), nullptr);
  EXPECT_NE(dynamic_cast<const equilibrium::TwoSublatticePhase*>(phase("LAVES").get()), nullptr);
}

// The slow reference: the Laves energy per formula unit written out, scanned
// along the line 2·y1 + y2 = 3x in a variable that resolves both ends, then
// the best sample refined by golden sections.
double laves_per_formula(double y1, double y2, double T) {
  const auto s = [](double y) { return (y > 0 ? y * std::log(y) : 0.0) + (y < 1 ? (1 - y) * std::log(1 - y) : 0.0); };
  return (1 - y1) * y2 * -12000 + y1 * (1 - y2) * -13000 + 40000 * y1 * (1 - y1) + 20000 * y2 * (1 - y2) +
         equilibrium::kDatabaseGasConstant * T * (2 * s(y1) + s(y2));
}

double slow_laves_minimum(double x, double T, int& local_minima) {
  const double C = 3 * x, lo = std::max(0.0, (C - 1) / 2), hi = std::min(1.0, C / 2);
  const auto f = [&](double u) {
    const double t = lo + (hi - lo) / (1 + std::exp(-u));
    return laves_per_formula(t, C - 2 * t, T) / 3;
  };
  const double step = 1e-3;
  double best_u = -40, best = f(best_u), before = INFINITY, here = best;
  local_minima = 0;
  for (double u = -40 + step; u <= 40; u += step) {
    const double next = f(u);
    if (here < before && here < next) ++local_minima;
    if (next < best) best = next, best_u = u;
    before = here, here = next;
  }
  double a = best_u - step, b = best_u + step;
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  for (int k = 0; k < 100; ++k) {
    const double c = b - ratio * (b - a), d = a + ratio * (b - a);
    (f(c) < f(d) ? b : a) = (f(c) < f(d) ? d : c);
  }
  return f(0.5 * (a + b));
}

TEST(PhaseModel, TwoMixingSublatticesTakeTheGlobalInternalMinimum) {
  const auto laves = phase("LAVES");
  EXPECT_EQ(laves->x_min(), 0.0);
  EXPECT_EQ(laves->x_max(), 1.0);
  for (double T : {500.0, 900.0, 1600.0}) {
    const auto energy = laves->energy_at(T);
    const SublatticePhase::Energy& at = *energy;
    for (double x : {0.02, 0.2, 1.0 / 3.0, 0.5, 0.61, 0.9}) {
      SCOPED_TRACE("x=" + std::to_string(x) + " T=" + std::to_string(T));
      int local_minima = 0;
      const double slow = slow_laves_minimum(x, T, local_minima);
      if (x == 0.5 && T == 500) {
        EXPECT_EQ(local_minima, 2);  // the case a local search can lose
      }
      const EnergyAtX e = at.at(x, 1 - x);
      EXPECT_NEAR(e.G, slow, 1e-9 * std::abs(slow));
      EXPECT_NEAR(e.G, laves_per_formula(e.site_fractions[0], e.site_fractions[1], T) / 3, 1e-9 * std::abs(slow));
      // The slope against central differences of G, the curvature against
      // those of the slope: their error, h² times the third and fourth
      // derivatives (large by x = 1/3, where the phase orders) plus rounding
      // divided by h, is below 1e-5 relative.
      const double h = 1e-6;
      const EnergyAtX up = at.at(x + h, 1 - x - h), down = at.at(x - h, 1 - x + h);
      EXPECT_NEAR(e.dG_dx, (up.G - down.G) / (2 * h), 1e-5 * (std::abs(e.dG_dx) + 1000));
      EXPECT_NEAR(e.d2G_dx2, (up.dG_dx - down.dG_dx) / (2 * h), 1e-5 * (std::abs(e.d2G_dx2) + 1000));
      const double dT = 1e-3;
      EXPECT_NEAR(e.dG_dT,
                  (laves->energy_at(T + dT)->at(x, 1 - x).G - laves->energy_at(T - dT)->at(x, 1 - x).G) / (2 * dT),
                  1e-6 * (std::abs(e.dG_dT) + 1));
    }
  }
}

// Just off an ordered end member at a low temperature one minor site
// fraction is 1e-26 and the terms of G″ of the order of its inverse cancel:
// the curvature must keep its digits there all the same, or a tangent to
// the phase stops on a curvature of 0. The parameters are those of a
// published silicide, its pure elements' energies left out.
TEST(PhaseModel, TheCurvatureBesideAnOrderedEndMemberKeepsItsDigits) {
  const auto ordered = phase("ORDERED");  // B2A3B3, at x = 0.625
  for (double T : {300.0, 1200.0}) {
    const auto energy = ordered->energy_at(T);
    for (double offset : {-1e-3, -1e-5, -1e-7, 1e-7, 1e-5, 1e-3}) {
      const double x = 0.625 + offset;
      SCOPED_TRACE(testing::Message() << "x = 0.625 + " << offset << ", T = " << T);
      const double h = 1e-3 * std::abs(offset);
      const EnergyAtX e = energy->at(x, 1 - x), up = energy->at(x + h, 1 - x - h), down = energy->at(x - h, 1 - x + h);
      EXPECT_GT(e.d2G_dx2, 0.0);
      EXPECT_NEAR(e.d2G_dx2, (up.dG_dx - down.dG_dx) / (2 * h), 1e-4 * e.d2G_dx2);
    }
  }
}

// The envelope asks G alone, with the logarithms of its samples: every kind
// of phase gives the energy its full model does, +∞ outside its range.
TEST(PhaseModel, GAloneIsTheFullModelsG) {
  for (const char* name : {"SOL", "CMP", "SIDE", "MAG", "LAVES"}) {
    const auto model = phase(name);
    for (double T : {400.0, 1200.0}) {
      const auto energy = model->energy_at(T);
      const SublatticePhase::Energy& at = *energy;
      for (double x : {1e-12, 0.1, 1.0 / 3.0, 0.5, 0.75, 1 - 1e-9}) {
        SCOPED_TRACE(std::string(name) + " x=" + std::to_string(x) + " T=" + std::to_string(T));
        // G alone first: asked after the full model, it could be that model's last answer.
        const double first = at.G(x, 1 - x);
        const double full = at.at(x, 1 - x).G;
        for (double alone : {first, at.G(x, 1 - x), at.G(x, 1 - x, std::log(x), std::log1p(-x))}) {
          if (std::isinf(full))
            EXPECT_EQ(alone, full);
          else
            EXPECT_NEAR(alone, full, 1e-12 * std::abs(full));
        }
      }
    }
  }
}

// The minimisation starts from where it ended at the previous composition:
// whatever came before, each answer is the one a fresh temperature gives,
// also at x = 0.5 and 500 K, where two minima compete and a sweep arrives
// from the side of the one that loses.
TEST(PhaseModel, TheInternalMinimumDoesNotDependOnTheCompositionsAskedBefore) {
  const auto laves = phase("LAVES");
  for (double T : {500.0, 900.0}) {
    const auto energy = laves->energy_at(T);
    const SublatticePhase::Energy& swept = *energy;
    for (const auto& [from, to] : {std::pair{0.01, 0.99}, std::pair{0.99, 0.01}}) {
      for (int k = 0; k <= 98; ++k) {
        const double x = from + (to - from) * k / 98.0;
        SCOPED_TRACE("x=" + std::to_string(x) + " T=" + std::to_string(T));
        const EnergyAtX warm = swept.at(x, 1 - x);
        const EnergyAtX cold = laves->energy_at(T)->at(x, 1 - x);
        EXPECT_NEAR(warm.G, cold.G, 1e-12 * std::abs(cold.G));
        EXPECT_NEAR(warm.site_fractions[0], cold.site_fractions[0], 1e-9);
        EXPECT_NEAR(warm.site_fractions[1], cold.site_fractions[1], 1e-9);
        EXPECT_NEAR(warm.d2G_dx2, cold.d2G_dx2, 1e-7 * std::abs(cold.d2G_dx2));
      }
    }
  }
}

// One phase of each model: an answer file's and the database's five.
equilibrium::PhaseModels every_model() {
  equilibrium::Phase answer_file;
  answer_file.GA = {-1000, -2};
  answer_file.GB = {3000, 1};
  answer_file.L = {{{12000, -3}, {-4000, 0}, {1500, 0}}};
  equilibrium::PhaseModels models{equilibrium::phase_model(answer_file)};
  for (const char* name : {"SOL", "CMP", "SIDE", "MAG", "LAVES"}) models.push_back(phase(name));
  return models;
}

// The envelope asks each phase's energies at all its samples in one call:
// that batch gives the bits of the same curve asked one sample at a time, in
// the same order, for every model.
TEST(PhaseModel, TheEnvelopesBatchOfEnergiesIsTheCurvesOwnG) {
  const equilibrium::PhaseModels models = every_model();
  std::vector<equilibrium::Composition> samples;
  for (int k = 1; k < 200; ++k) samples.push_back(equilibrium::Composition::from_x(k / 200.0));
  samples.push_back(equilibrium::Composition::from_logit(-40));
  samples.push_back(equilibrium::Composition::from_x(2.0 / 3.0));
  for (const auto& model : models) {
    SCOPED_TRACE(model->name());
    for (double T : {500.0, 1300.0}) {
      std::vector<double> batch(samples.size());
      model->curve_at(T)->G_each(samples, batch);
      const auto one_by_one = model->curve_at(T);
      for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(batch[i]), std::bit_cast<std::uint64_t>(one_by_one->G(samples[i])))
            << "x = " << samples[i].x << ", T = " << T;
    }
  }
}

// Points at one temperature share each phase's evaluation at it: the state
// of every x, asked in any order after others, and the curves it keeps are
// the bits a state or curve asked alone gives, for every model (a Laves
// phase's search does not carry over from one x to the next).
TEST(PhaseModel, TheStatesOfOneTemperatureAreEachStatesOwnBits) {
  const equilibrium::PhaseModels models = every_model();
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (const auto& model : models) {
    SCOPED_TRACE(model->name());
    for (double T : {500.0, 1300.0}) {
      const auto states = model->states_at(T);
      for (double x : {0.5, 0.0, 0.9, 0.7, 1.0, 0.01, 2.0 / 3.0, 0.5}) {
        SCOPED_TRACE("x = " + std::to_string(x) + ", T = " + std::to_string(T));
        const equilibrium::PhaseState kept = states->at(x), alone = model->state_at(x, T);
        for (double equilibrium::PhaseState::*part :
             {&equilibrium::PhaseState::G, &equilibrium::PhaseState::G_x, &equilibrium::PhaseState::G_xx,
              &equilibrium::PhaseState::G_T, &equilibrium::PhaseState::G_xT, &equilibrium::PhaseState::G_TT,
              &equilibrium::PhaseState::mu_A, &equilibrium::PhaseState::mu_B, &equilibrium::PhaseState::mu_A_T,
              &equilibrium::PhaseState::mu_B_T})
          EXPECT_EQ(bits(kept.*part), bits(alone.*part));
        const auto c = equilibrium::Composition::from_x(x);
        EXPECT_EQ(bits(states->curve()->G(c)), bits(model->curve_at(T)->G(c)));
        EXPECT_EQ(bits(states->slope()->G(c)), bits(model->slope_at(T)->G(c)));
      }
    }
  }
}

std::string database(const char* name) { return test_support::source_file(std::string("examples/databases/") + name); }

TEST(PhaseModel, ThePublishedDatabasesGivePureElementEnergiesAsWritten) {
  struct Case {
    const char* file;
    const char* A;
    const char* B;
    const char* phase;
    double x, T, G;
  };
  // Each the database's own functions summed by hand, at 40 digits.
  const Case cases[] = {
      {"pbsn.tdb", "PB", "SN", "LIQUID", 0, 400, -24768.391098902646},
      {"pbsn.tdb", "PB", "SN", "LIQUID", 0, 1000, -82382.91654972358},
      {"pbsn.tdb", "PB", "SN", "BCT_A5", 1, 300, -15358.769147729621},
      {"alzn_mey.tdb", "AL", "ZN", "FCC_A1", 0, 800, -30190.467370705741},
      {"alzn_mey.tdb", "AL", "ZN", "HCP_A3", 1, 500, -22284.442409607435},
      {"cumg.tdb", "CU", "MG", "FCC_A1", 0, 1000, -46322.697126886657},
      {"cumg.tdb", "CU", "MG", "HCP_A3", 1, 1000, -46398.054395542318},
      {"cumg.tdb", "CU", "MG", "CUMG2", 2.0 / 3.0, 700, -37166.961617274962},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.phase);
    const equilibrium::BinarySelection s = equilibrium::select_binary(tdb::read_tdb(database(c.file)), c.A, c.B);
    const auto p = std::find_if(s.phases.begin(), s.phases.end(), [&](const auto& d) { return d.name == c.phase; });
    ASSERT_NE(p, s.phases.end());
    const EnergyAtX e = equilibrium::sublattice_phase(*p, c.A, c.B)->energy_at(c.T)->at(c.x, 1 - c.x);
    EXPECT_NEAR(e.G, c.G, 1e-11 * std::abs(c.G));
    EXPECT_TRUE(s.left_out.empty());
  }
}

}  // namespace
