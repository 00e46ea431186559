// The fast iteration of the search forms exactly the bits of the reference
// routines: residuals, Jacobian, inverse and Newton point, on a million
// points across several kinds of systems and temperatures.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "model/pair_iteration.h"
#include "numeric/inverse.h"
#include "numeric/inverse_2x2.h"

namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Bit for bit, except that any two NaNs count as the same: which operand's
// payload a NaN carries depends on the order in which the compiler lays out
// a commutative operation, and no result of the program can tell NaNs apart
// (each compares unordered and is written as "NaN").
bool same_value(float a, float b) { return bits(a) == bits(b) || (std::isnan(a) && std::isnan(b)); }

// Two phases: GPURE and LPARAM as the dialogue would fill them.
struct PairSystem {
  const char* name;
  float gpure[8];  // (i, c, k) with i fastest: phase 1 then 2 for each (c, k)
  float lparam[12];
};

const PairSystem kSystems[] = {
    {"ideal", {0, -10000, 0, -12000, 0, 10, 0, 10}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"regular", {0, -13050, 0, -17480, 0, 9.61f, 0, 10.12f}, {2000, 5000, 0, 0, 0, 0, -1.5f, 0.25f, 0, 0, 0, 0}},
    {"all three terms",
     {1000, -9000, -500, -11000, 0.5f, 9.5f, -0.25f, 10.5f},
     {-20000, 15000, 3000, -7000.5f, 12000, -9000, 1.5f, -2.25f, 3.75f, 0.125f, -4.5f, 6.0f}},
    {"large energies",
     {3.0e6f, -2.5e7f, -1.0e6f, 4.0e7f, 120, -7000, 55, 9000},
     {8.0e6f, -6.0e6f, 1.0e7f, -2.0e7f, 3.0e6f, 5.0e6f, 100, -300, 250, 50, -75, 10}},
    {"small energies",
     {1e-3f, -2e-3f, 5e-4f, -1e-4f, 1e-6f, 2e-6f, -3e-6f, 4e-6f},
     {1e-3f, -1e-3f, 2e-4f, 3e-4f, -5e-4f, 1e-5f, 0, 0, 1e-7f, -1e-7f, 0, 0}},
    {"negative zeros",
     {-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f},
     {-0.0f, 0, -0.0f, 0, -0.0f, -0.0f, -0.0f, 0, -0.0f, -0.0f, 0, -0.0f}},
};

// Uniform points, points crowding 0 and 1, and mixtures of both.
float draw_composition(std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_int_distribution<int> depth(1, 140);
  float x;
  switch (kind(random)) {
    case 0:
      x = std::ldexp(unit(random) + 0.5f, -depth(random));  // near 0, down to about 1e-42
      break;
    case 1:
      x = 1.0f - std::ldexp(unit(random) + 0.5f, -std::min(depth(random), 24));  // near 1
      break;
    default:
      x = unit(random);
  }
  if (!(x > 0.0f)) x = std::numeric_limits<float>::denorm_min();
  if (!(x < 1.0f)) x = std::nextafter(1.0f, 0.0f);
  return x;
}

TEST(PairIteration, MatchesTheReferenceRoutinesBitForBit) {
  std::mt19937 random(20261213);
  const float temperatures[] = {1.0f, 298.15f, 1000.0f, 1357.0f, 2999.0f};
  long compared = 0;
  int reported = 0;
  for (const PairSystem& system : kSystems) {
    const model::PhaseTables tables{system.gpure, system.lparam, 2};
    for (float T : temperatures) {
      for (auto [I, J] : {std::pair{1, 2}, std::pair{2, 1}}) {
        const model::PairIteration fast(tables, I, J, T);
        for (int n = 0; n < 35000; ++n) {
          const model::Point XC = {draw_composition(random), draw_composition(random)};
          const model::IterationValues want = model::reference_iteration(tables, I, J, T, XC);
          const model::IterationValues got = fast.values(XC);
          ++compared;
          bool same = want.next.ISING == got.next.ISING && bits(want.next.X[0]) == bits(got.next.X[0]) &&
                      bits(want.next.X[1]) == bits(got.next.X[1]);
          for (int k = 0; k < 2; ++k) same = same && bits(want.F[k]) == bits(got.F[k]);
          for (int k = 0; k < 4; ++k)
            same = same && bits(want.DF[k]) == bits(got.DF[k]) && bits(want.DFINV[k]) == bits(got.DFINV[k]);
          if (!same && reported++ < 5) {
            ADD_FAILURE() << system.name << " T=" << T << " I=" << I << " at (" << XC[0] << ", " << XC[1] << ")";
          }
        }
      }
    }
  }
  EXPECT_GE(compared, 1000000);
  EXPECT_EQ(0, reported);
}

// Matrices that reach every branch of the inversion: exact ties, exchanges,
// each singularity test at and around the threshold, zeros, infinities and
// NaNs, and plain random ones.
TEST(Inverse2x2, MatchesTheGeneralInversionBitForBit) {
  const float tol = numeric::kTolerance;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float specials[] = {
      0.0f, -0.0f,  1.0f,  -1.0f, 2.0f, 0.5f, tol, -tol, std::nextafter(tol, 0.0f), std::nextafter(tol, 1.0f),
      3.0f, 1e-30f, 1e30f, inf,   -inf, nan};
  std::vector<std::array<float, 4>> matrices;
  for (float a : specials)
    for (float b : specials)
      for (float c : {1.0f, 0.0f, tol, 3.0f, nan})
        for (float d : {1.0f, 0.0f, -tol, 7.0f, inf}) matrices.push_back({a, b, c, d});
  std::mt19937 random(7);
  std::uniform_real_distribution<float> entry(-1e4f, 1e4f);
  for (int n = 0; n < 200000; ++n) matrices.push_back({entry(random), entry(random), entry(random), entry(random)});

  int mismatches = 0;
  for (const auto& m : matrices) {
    float a_general[4], a_fast[4], b_general[4], b_fast[4];
    std::memcpy(a_general, m.data(), sizeof a_general);
    std::memcpy(a_fast, m.data(), sizeof a_fast);
    for (std::int32_t start : {0, 1}) {
      std::int32_t ising_general = start, ising_fast = start;
      numeric::INVERSE(a_general, b_general, 2, ising_general);
      numeric::inverse_2x2(a_fast, b_fast, ising_fast);
      bool same = ising_general == ising_fast;
      for (int k = 0; k < 4; ++k)
        same = same && same_value(b_general[k], b_fast[k]) && same_value(a_general[k], a_fast[k]);
      if (!same && mismatches++ < 5) {
        ADD_FAILURE() << "matrix " << m[0] << " " << m[1] << " " << m[2] << " " << m[3] << " ISING on entry " << start;
      }
      std::memcpy(a_general, m.data(), sizeof a_general);
      std::memcpy(a_fast, m.data(), sizeof a_fast);
    }
  }
  EXPECT_EQ(0, mismatches);
}

}  // namespace
