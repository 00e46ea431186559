// The thermodynamic model of a phase pair: the interaction series, the
// equilibrium residuals GF1 and GF2, their derivatives, and the third-phase
// test GAP. Closed forms are checked bit for bit; each named quantity's
// 32-bit rounding is pinned by a case where a wider value would round the
// result differently.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "model/gibbs_residuals.h"
#include "model/interaction_series.h"
#include "model/phase_tables.h"
#include "model/residual_derivatives.h"
#include "model/third_phase_test.h"

namespace {

// One phase of a system as the dialogue enters it: each value is a + b*T.
struct Phase {
  float ga_a, ga_b;  // Gibbs energy of pure A
  float gb_a, gb_b;  // Gibbs energy of pure B
  float L[3][2];     // interaction parameters L(1..3), each {a, b}
};

// The parameter tables of a system, laid out as the driver fills them.
class System {
 public:
  System(std::initializer_list<Phase> phases)
      : n_(static_cast<std::int32_t>(phases.size())), gpure_(4 * phases.size()), lparam_(6 * phases.size()) {
    std::int32_t i = 1;
    for (const Phase& p : phases) {
      gpure_[model::gpure_offset(n_, i, 1, 1)] = p.ga_a;
      gpure_[model::gpure_offset(n_, i, 1, 2)] = p.ga_b;
      gpure_[model::gpure_offset(n_, i, 2, 1)] = p.gb_a;
      gpure_[model::gpure_offset(n_, i, 2, 2)] = p.gb_b;
      for (std::int32_t m = 1; m <= 3; ++m) {
        for (std::int32_t k = 1; k <= 2; ++k) lparam_[model::lparam_offset(n_, i, m, k)] = p.L[m - 1][k - 1];
      }
      ++i;
    }
  }
  model::PhaseTables tables() const { return {gpure_.data(), lparam_.data(), n_}; }

 private:
  std::int32_t n_;
  std::vector<float> gpure_;
  std::vector<float> lparam_;
};

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
float f32(double v) { return static_cast<float>(v); }
double d(float v) { return static_cast<double>(v); }

// The gas constant as the model holds it, written out here on its own.
const double kR32 = static_cast<double>(8.314f);

// ---------------------------------------------------------------------------
// Interaction series

struct SeriesCase {
  const char* name;
  float L[3];
  float x;
  float omega, omega_prime, omega_second;  // bit for bit
};

TEST(InteractionSeries, AccumulatesInA32BitSumTermByTerm) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float inf = std::numeric_limits<float>::infinity();
  const SeriesCase cases[] = {
      {"L1 + L2*x + L3*x^2, L2 + 2*L3*x and 2*L3", {3, 5, 7}, 0.5f, 7.25f, 12.0f, 14.0f},
      // Each small term alone is below half a unit of 1; the two together are
      // above it. Rounded after each addition, the sum stays at 1; a sum
      // carried in double to the end would round up to 1 + 2^-23.
      {"each partial sum is rounded to 32 bits", {1, 0x1p-24f, 0x1p-24f}, 0.9f, 1.0f, 0x1.666666p-23f, 0x1p-23f},
      // 2*L3 overflows a 32-bit coefficient even where 2*L3*x would not.
      {"the coefficient 2*L3 is rounded to 32 bits", {0, 0, 0x1.8p+127f}, 0.5f, 0x1.8p+125f, inf, inf},
      // The zero terms carry 1/x and 1/x^2, which overflow to infinity at a
      // subnormal x: skipped, the series stay finite.
      {"the terms with a zero factor are skipped at a subnormal composition", {3, 5, 7}, tiny, 3.0f, 5.0f, 14.0f},
      {"a composition of 0 is accepted", {3, 5, 7}, 0.0f, 3.0f, 5.0f, 14.0f},
  };
  for (const SeriesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const model::InteractionParameters L{{c.L[0], c.L[1], c.L[2]}};
    EXPECT_EQ(bits(c.omega), bits(model::omega(L, c.x))) << model::omega(L, c.x);
    EXPECT_EQ(bits(c.omega_prime), bits(model::omega_prime(L, c.x))) << model::omega_prime(L, c.x);
    EXPECT_EQ(bits(c.omega_second), bits(model::omega_second(L, c.x))) << model::omega_second(L, c.x);
  }
}

TEST(InteractionSeries, FormsEachParameterAtTheTemperatureIn32Bits) {
  // 2^24 + 1*3 = 16777219 lies between two 32-bit values and rounds to even.
  const System system{{0, 0, 0, 0, {{2, 3}, {16777216, 1}, {-0.5f, 0.25f}}}};
  const model::InteractionParameters L = model::interaction_parameters(system.tables(), 1, 3.0f);
  EXPECT_EQ(11.0f, L.L[0]);
  EXPECT_EQ(16777220.0f, L.L[1]);
  EXPECT_EQ(0.25f, L.L[2]);
}

// ---------------------------------------------------------------------------
// Residuals and derivatives: closed forms

// GF1, GF2, DF11, DF12, DF21, DF22 of an ideal pair with equal pure energies,
// each a difference of logarithms or a single R*T quotient.
struct Entries {
  float v[6];
};
Entries ideal_entries(double R, float T, float x1, float x2) {
  const double RT = R * d(T);
  return {{f32(RT * std::log(1.0 - d(x1)) - RT * std::log(1.0 - d(x2))),
           f32(RT * std::log(d(x1)) - RT * std::log(d(x2))), f32(-(RT / (1.0 - d(x1)))), f32(RT / (1.0 - d(x2))),
           f32(RT / d(x1)), f32(-(RT / d(x2)))}};
}
Entries model_entries(const model::PhaseTables& t, std::int32_t I, std::int32_t J, float T, float x1, float x2) {
  return {{model::GF1(x1, x2, t, I, J, T), model::GF2(x1, x2, t, I, J, T), model::DF11(x1, t, I, J, T),
           model::DF12(x2, t, I, J, T), model::DF21(x1, t, I, J, T), model::DF22(x2, t, I, J, T)}};
}
const char* const kEntryNames[6] = {"GF1", "GF2", "DF11", "DF12", "DF21", "DF22"};

TEST(GibbsResiduals, IdealPairGivesTheLogarithmsAndRTQuotientsExactly) {
  const Phase ideal{-1200, 3.5f, 800, -2.25f, {{0, 0}, {0, 0}, {0, 0}}};
  const System system{ideal, ideal};
  struct Point {
    float T, x1, x2;
  };
  const Point points[] = {
      {512, 0.375f, 0.625f},  // every entry would round differently with R = 8.314 in double
      {587, 0.3f, 0.7f},      // likewise
      {1000, 0.1f, 0.9f},
      {300, 1e-6f, 0.999f},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(testing::Message() << "T " << p.T << ", x1 " << p.x1 << ", x2 " << p.x2);
    const Entries expected = ideal_entries(kR32, p.T, p.x1, p.x2);
    const Entries actual = model_entries(system.tables(), 1, 2, p.T, p.x1, p.x2);
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(bits(expected.v[k]), bits(actual.v[k])) << kEntryNames[k] << " " << actual.v[k];
    }
  }
}

TEST(GibbsResiduals, GasConstantIsThe32BitValueNotTheDouble8314) {
  // At T = 512, x1 = 0.375, x2 = 0.625 all six entries of an ideal pair round
  // differently with the two constants, so each routine's R is pinned.
  const Phase ideal{0, 0, 0, 0, {{0, 0}, {0, 0}, {0, 0}}};
  const System system{ideal, ideal};
  const Entries with_r32 = ideal_entries(kR32, 512, 0.375f, 0.625f);
  const Entries with_r64 = ideal_entries(8.314, 512, 0.375f, 0.625f);
  const Entries actual = model_entries(system.tables(), 1, 2, 512, 0.375f, 0.625f);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(kEntryNames[k]);
    ASSERT_NE(bits(with_r32.v[k]), bits(with_r64.v[k]));
    EXPECT_EQ(bits(with_r32.v[k]), bits(actual.v[k]));
  }
}

TEST(GibbsResiduals, ConstantInteractionAddsItsClosedFormExactly) {
  // Only L(p, 1) is non-zero, so Omega' = Omega'' = 0. At T = 3 phase 1's
  // L(1) is 2^24 + 3, which rounds to 16777220: at these compositions a model
  // that kept it in double would round every entry of phase 1 differently.
  const float T = 3;
  const System system{
      {-1000, 0.5f, 300, 1, {{16777216, 1}, {0, 0}, {0, 0}}},
      {250, -2, -40, 0, {{-5000, 2}, {0, 0}, {0, 0}}},
  };
  const double GA1 = -998.5, GA2 = 244, GB1 = 303, GB2 = -40;
  const double L1 = 16777220, L2 = -4994;
  const double RT = kR32 * d(T);
  const float xs[][2] = {{0.15f, 0.6f}, {0.2f, 0.85f}, {0.4f, 0.45f}};
  for (const auto& x : xs) {
    const double x1 = x[0], x2 = x[1];
    SCOPED_TRACE(testing::Message() << "x1 " << x1 << ", x2 " << x2);
    const model::PhaseTables t = system.tables();
    EXPECT_EQ(bits(f32(GA1 - GA2 + RT * std::log(1 - x1) - RT * std::log(1 - x2) + x1 * x1 * L1 - x2 * x2 * L2)),
              bits(model::GF1(x[0], x[1], t, 1, 2, T)));
    EXPECT_EQ(bits(f32(GB1 - GB2 + RT * std::log(x1) - RT * std::log(x2) + (1 - x1) * (1 - x1) * L1 -
                       (1 - x2) * (1 - x2) * L2)),
              bits(model::GF2(x[0], x[1], t, 1, 2, T)));
    EXPECT_EQ(bits(f32(2 * x1 * L1 - RT / (1 - x1))), bits(model::DF11(x[0], t, 1, 2, T)));
    EXPECT_EQ(bits(f32(RT / x1 - 2 * (1 - x1) * L1)), bits(model::DF21(x[0], t, 1, 2, T)));
    EXPECT_EQ(bits(f32(-(2 * x2 * L2 - RT / (1 - x2)))), bits(model::DF12(x[1], t, 1, 2, T)));
    EXPECT_EQ(bits(f32(-(RT / x2 - 2 * (1 - x2) * L2))), bits(model::DF22(x[1], t, 1, 2, T)));
  }
}

TEST(GibbsResiduals, PhasesDifferingInOnePureEnergyDifferOnlyInThatResidual) {
  // Same interaction and, at x1 = x2, the same composition: everything but
  // the pure-energy difference cancels. GA(1) = 2^24 + 3 rounds to 16777220,
  // so GF1 = 16777220 - 4.25 rounds to 16777216; with GA kept in double it
  // would be 16777215. The other residual is exactly 0.
  const float T = 3;
  const float L[3][2] = {{3000, -1.5f}, {-1500, 4}, {700, 0.25f}};
  const Phase big{16777216, 1, -300, 2, {{L[0][0], L[0][1]}, {L[1][0], L[1][1]}, {L[2][0], L[2][1]}}};
  const Phase one{4.25f, 0, -300, 2, {{L[0][0], L[0][1]}, {L[1][0], L[1][1]}, {L[2][0], L[2][1]}}};
  const Phase big_b{-300, 2, 16777216, 1, {{L[0][0], L[0][1]}, {L[1][0], L[1][1]}, {L[2][0], L[2][1]}}};
  const Phase one_b{-300, 2, 4.25f, 0, {{L[0][0], L[0][1]}, {L[1][0], L[1][1]}, {L[2][0], L[2][1]}}};
  const System a_only{big, one};
  const System b_only{big_b, one_b};
  for (float x : {0.01f, 0.3f, 0.5f, 0.77f, 0.999f}) {
    SCOPED_TRACE(testing::Message() << "x " << x);
    EXPECT_EQ(16777216.0f, model::GF1(x, x, a_only.tables(), 1, 2, T));
    EXPECT_EQ(bits(0.0f), bits(model::GF2(x, x, a_only.tables(), 1, 2, T)));
    EXPECT_EQ(bits(0.0f), bits(model::GF1(x, x, b_only.tables(), 1, 2, T)));
    EXPECT_EQ(16777216.0f, model::GF2(x, x, b_only.tables(), 1, 2, T));
  }
}

// A system whose phases all have interaction terms of the size of R*T.
const Phase kAlpha{-8000, 4.5f, 2000, -6, {{20000, -3}, {-8000, 2.5f}, {6000, -1}}};
const Phase kBeta{-5000, 2, -1000, -3.25f, {{-15000, 5}, {4000, 0.5f}, {-2500, 1.5f}}};

TEST(GibbsModel, GeneralPairMatchesAnIndependentEvaluationBitForBit) {
  // Parameters with full 32-bit significands, so that every named quantity
  // has bits to lose. Reference bits from a separate evaluation of the
  // written formulas: each named quantity rounded to 32 bits (GAP's pure
  // energies kept at 64), each sum left to right, R*T formed first.
  const System system{
      {-7891.37f, 4.5123f, 2043.811f, -6.0471f, {{19876.53f, -3.1417f}, {-8012.77f, 2.71828f}, {6001.9f, -1.4142f}}},
      {-5003.21f, 2.0379f, -998.713f, -3.2511f, {{-15021.4f, 5.0123f}, {3987.65f, 0.5772f}, {-2511.1f, 1.6180f}}},
  };
  const model::PhaseTables t = system.tables();
  struct Case {
    float T, x1, x2;
    // GF1, GF2, DF11, DF12, DF21, DF22 of the pair (1, 2) at (x1, x2), then
    // GAP(1, 2, x1) and GAP(2, 1, x2).
    float v[8];
  };
  const Case cases[] = {
      {1000,
       0.3f,
       0.8f,
       {0x1.003816p+14f, -0x1.e0d8fcp+8f, -0x1.39b09ap+11f, 0x1.8212p+15f, 0x1.6df8b2p+12f, -0x1.8212p+13f,
        0x1.312ffep+12f, -0x1.cd978p+11f}},
      {853,
       0.05f,
       0.6f,
       {0x1.1665dep+13f, -0x1.b3ee8ap+9f, -0x1.4ce2ccp+12f, 0x1.a2f1dap+14f, 0x1.8b4d52p+16f, -0x1.174be6p+14f,
        0x1.2b0894p+9f, -0x1.6ccb94p+12f}},
      {1273,
       0.42f,
       0.97f,
       {0x1.2dd81ap+15f, -0x1.1dc764p+12f, -0x1.9d8c24p+12f, 0x1.5a24cp+18f, 0x1.1d8b6ep+13f, -0x1.569322p+13f,
        0x1.42657ap+12f, -0x1.56914ap+6f}},
      {417,
       0.9f,
       0.15f,
       {0x1.13f07cp+12f, 0x1.067718p+14f, -0x1.3a6e8ap+10f, 0x1.091228p+13f, 0x1.177eb8p+7f, -0x1.778462p+15f,
        0x1.efd99ap+11f, -0x1.3bfd9p+11f}},
  };
  const char* const names[8] = {"GF1", "GF2", "DF11", "DF12", "DF21", "DF22", "GAP(1, 2)", "GAP(2, 1)"};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "T " << c.T << ", x1 " << c.x1 << ", x2 " << c.x2);
    const Entries e = model_entries(t, 1, 2, c.T, c.x1, c.x2);
    const float actual[8] = {
        e.v[0], e.v[1], e.v[2], e.v[3], e.v[4], e.v[5], model::GAP(1, 2, c.x1, t, c.T), model::GAP(2, 1, c.x2, t, c.T)};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(bits(c.v[k]), bits(actual[k])) << names[k] << " " << actual[k];
  }
}

TEST(ResidualDerivatives, SecondPhaseEntriesAreTheNegatedFirstPhaseEntries) {
  const System system{kAlpha, kBeta};
  const model::PhaseTables t = system.tables();
  const float T = 850;
  for (std::int32_t p : {1, 2}) {
    const std::int32_t q = 3 - p;
    for (float x : {1e-7f, 0.1f, 0.375f, 0.5f, 0.9f, 0.9999f}) {
      SCOPED_TRACE(testing::Message() << "phase " << p << ", x " << x);
      EXPECT_EQ(bits(-model::DF11(x, t, p, q, T)), bits(model::DF12(x, t, q, p, T)));
      EXPECT_EQ(bits(-model::DF21(x, t, p, q, T)), bits(model::DF22(x, t, q, p, T)));
    }
  }
}

TEST(ResidualDerivatives, AgreeWithCentralDifferencesOfTheResiduals) {
  const System system{kAlpha, kBeta};
  const model::PhaseTables t = system.tables();
  const float T = 1000;
  // x and h have few significant bits, so x +- h are exact and the step is 2h.
  const float h = 0x1p-10f;
  const float points[][2] = {{0.25f, 0.75f}, {0.625f, 0.125f}, {0.5f, 0.875f}};
  for (std::int32_t I : {1, 2}) {
    const std::int32_t J = 3 - I;
    for (const auto& p : points) {
      const float x1 = p[0], x2 = p[1];
      SCOPED_TRACE(testing::Message() << "I " << I << ", x1 " << x1 << ", x2 " << x2);
      const double step = 2.0 * d(h);
      const double dGF1_dx1 = (d(model::GF1(x1 + h, x2, t, I, J, T)) - d(model::GF1(x1 - h, x2, t, I, J, T))) / step;
      const double dGF1_dx2 = (d(model::GF1(x1, x2 + h, t, I, J, T)) - d(model::GF1(x1, x2 - h, t, I, J, T))) / step;
      const double dGF2_dx1 = (d(model::GF2(x1 + h, x2, t, I, J, T)) - d(model::GF2(x1 - h, x2, t, I, J, T))) / step;
      const double dGF2_dx2 = (d(model::GF2(x1, x2 + h, t, I, J, T)) - d(model::GF2(x1, x2 - h, t, I, J, T))) / step;
      // The residuals reach 2.3e4, where a 32-bit unit is 2^-9: two rounded
      // residuals over the step 2h = 2^-9 are good to about 2. The truncation
      // error h^2/6 * |F'''| reaches 1.4 at x = 0.125 (F''' ~ 2RT/x^3). The
      // entries are of order 1e3 to 1e5, and a wrong or missing term of
      // theirs is of order 1e3.
      const double tolerance = 4.0;
      EXPECT_NEAR(model::DF11(x1, t, I, J, T), dGF1_dx1, tolerance);
      EXPECT_NEAR(model::DF12(x2, t, I, J, T), dGF1_dx2, tolerance);
      EXPECT_NEAR(model::DF21(x1, t, I, J, T), dGF2_dx1, tolerance);
      EXPECT_NEAR(model::DF22(x2, t, I, J, T), dGF2_dx2, tolerance);
    }
  }
}

TEST(GibbsModel, ReadsOnlyTheRowsOfTheTwoPhases) {
  // The same two phases as rows 1 and 3 of a three-phase system whose row 2
  // is all NaN: every routine gives the bits of the two-phase system.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Phase poison{nan, nan, nan, nan, {{nan, nan}, {nan, nan}, {nan, nan}}};
  const System two{kAlpha, kBeta};
  const System three{kAlpha, poison, kBeta};
  const float T = 700;
  for (std::int32_t first : {1, 2}) {
    const std::int32_t second = 3 - first;
    const auto row = [](std::int32_t phase) { return phase == 1 ? 1 : 3; };
    SCOPED_TRACE(testing::Message() << "I " << first);
    const model::PhaseTables t2 = two.tables();
    const model::PhaseTables t3 = three.tables();
    const std::int32_t I = row(first), J = row(second);
    EXPECT_EQ(bits(model::GF1(0.2f, 0.7f, t2, first, second, T)), bits(model::GF1(0.2f, 0.7f, t3, I, J, T)));
    EXPECT_EQ(bits(model::GF2(0.2f, 0.7f, t2, first, second, T)), bits(model::GF2(0.2f, 0.7f, t3, I, J, T)));
    EXPECT_EQ(bits(model::DF11(0.2f, t2, first, second, T)), bits(model::DF11(0.2f, t3, I, J, T)));
    EXPECT_EQ(bits(model::DF12(0.7f, t2, first, second, T)), bits(model::DF12(0.7f, t3, I, J, T)));
    EXPECT_EQ(bits(model::DF21(0.2f, t2, first, second, T)), bits(model::DF21(0.2f, t3, I, J, T)));
    EXPECT_EQ(bits(model::DF22(0.7f, t2, first, second, T)), bits(model::DF22(0.7f, t3, I, J, T)));
    EXPECT_EQ(bits(model::GAP(first, second, 0.4f, t2, T)), bits(model::GAP(I, J, 0.4f, t3, T)));
    EXPECT_FALSE(std::isnan(model::GF1(0.2f, 0.7f, t3, I, J, T)));
  }
}

// ---------------------------------------------------------------------------
// Third-phase test

TEST(ThirdPhaseTest, ComparesTheGibbsEnergiesOfTwoPhasesAtOneComposition) {
  const float T = 900;
  const System system{
      {1000, 0.5f, -400, 1, {{1000, 0}, {2000, 0}, {4000, 0}}},       // 1
      {987.5f, 0.5f, -412.5f, 1, {{1000, 0}, {2000, 0}, {4000, 0}}},  // 2: pure energies 12.5 lower
      {1000, 0.5f, -400, 1, {{0, 0}, {0, 0}, {0, 0}}},                // 3: phase 1 without interaction
      {-300, 2, 700, -1.5f, {{0, 0}, {0, 0}, {0, 0}}},                // 4: ideal, other pure energies
  };
  const model::PhaseTables t = system.tables();
  struct Case {
    const char* name;
    std::int32_t P, K;
    float x;
    float gap;
  };
  const Case cases[] = {
      {"a phase against itself is 0", 1, 1, 0.3f, 0.0f},
      {"a phase against itself is 0 beyond x = 1", 4, 4, 1.25f, 0.0f},
      {"pure energies lower by d undercut by d at x = 0", 1, 2, 0.0f, 12.5f},
      {"... at x = 0.1", 1, 2, 0.1f, 12.5f},
      {"... at x = 0.63", 1, 2, 0.63f, 12.5f},
      {"... at x = 1", 1, 2, 1.0f, 12.5f},
      {"the interaction enters as (L1 + L2 x + L3 x^2) x (1 - x)", 1, 3, 0.5f, 750.0f},
      // GA: 1450 and 1500, GB: 500 and -650; the mean of -50 and 1150.
      {"ideal phases at x = 0.5 give the mean of the pure-energy differences", 3, 4, 0.5f, 550.0f},
      {"pure B weighs with x, pure A with 1 - x", 3, 4, 0.25f, 250.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.gap, model::GAP(c.P, c.K, c.x, t, T));
  }
  for (std::int32_t P = 1; P <= 4; ++P) {
    for (std::int32_t K = 1; K <= 4; ++K) {
      for (float x : {0.0f, 0.2f, 0.45f, 0.9f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << "swapping " << P << " and " << K << " at " << x << " negates");
        EXPECT_EQ(-model::GAP(P, K, x, t, T), model::GAP(K, P, x, t, T));
      }
    }
  }
}

TEST(ThirdPhaseTest, HoldsThePureEnergiesAt64Bits) {
  // GA(1) = 2^24 + 3 at T = 3 is not a 32-bit value. At x = 0.25 the result
  // is 0.75 * 16777219 = 12582914.25, which rounds to 12582914; had GA been
  // rounded to 16777220 first, 0.75 * 16777220 = 12582915.
  const System system{
      {16777216, 1, 0, 0, {{0, 0}, {0, 0}, {0, 0}}},
      {0, 0, 0, 0, {{0, 0}, {0, 0}, {0, 0}}},
  };
  EXPECT_EQ(12582914.0f, model::GAP(1, 2, 0.25f, system.tables(), 3.0f));
}

}  // namespace
