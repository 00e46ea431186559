// The common-tangent search: the iteration's cap, restarts and convergence
// test on scripted Newton steps, and whole searches on small systems.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "model/search.h"
#include "numeric/seconds_since_midnight.h"

namespace {

using model::NewtonPoint;
using model::Point;

// A step that wanders inside the unit square until iteration `converge_at`,
// where it stays put (a step of zero).
struct ScriptedStep {
  std::int32_t converge_at;
  std::int32_t calls = 0;
  NewtonPoint operator()(const Point& XC) {
    ++calls;
    if (calls == converge_at) return {XC, 0};
    return {{XC[0] == 0.3f ? 0.5f : 0.3f, 0.5f}, 0};
  }
};

TEST(NewtonIteration, ConvergesOnlyBelowTheCap) {
  struct Case {
    std::int32_t converge_at;
    std::int32_t ITER;
  };
  const Case cases[] = {{1, 1}, {99999, 99999}, {100000, 100000}, {100001, 100001}, {-1, 100001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.converge_at);
    ScriptedStep step{c.converge_at};
    Point X{};
    std::int32_t ITER = 0;
    model::iterate_newton(step, 0, X, ITER);
    EXPECT_EQ(c.ITER, ITER);
    EXPECT_EQ(std::min(c.ITER, 100001), step.calls);
  }
}

// Records every point it is asked about and answers from a script.
struct RecordingStep {
  explicit RecordingStep(std::vector<NewtonPoint> script) : answers(std::move(script)) {}
  std::vector<NewtonPoint> answers;
  std::vector<Point> asked;
  NewtonPoint operator()(const Point& XC) {
    asked.push_back(XC);
    return answers[std::min(asked.size(), answers.size()) - 1];
  }
};

TEST(NewtonIteration, RestartsFromRandomPairsRedrawingAnyPairWithAZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    NewtonPoint first;
  };
  const Case cases[] = {
      {"singular Jacobian", {{0.4f, 0.4f}, 1}}, {"beyond 1", {{1.0f, 0.4f}, 0}},    {"at 0", {{0.4f, 0.0f}, 0}},
      {"below 0", {{-0.1f, 0.4f}, 0}},          {"not a number", {{nan, 0.4f}, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingStep step({c.first, {{0.5f, 0.5f}, 0}});
    Point X{};
    std::int32_t ITER = 0;
    // Seed 0 draws exactly 0 first, so the first pair is drawn again.
    model::iterate_newton(step, 0, X, ITER);
    ASSERT_GE(step.asked.size(), 2u);
    EXPECT_EQ((Point{0.5f, 0.5f}), step.asked[0]);
    EXPECT_EQ((Point{0.110740840f, 0.763080060f}), step.asked[1]);
  }
}

TEST(NewtonIteration, AcceptsASmallStepEvenWhenSingularOrAboveOne) {
  RecordingStep singular({{{0.50001f, 0.49999f}, 1}});
  Point X{};
  std::int32_t ITER = 0;
  model::iterate_newton(singular, 0, X, ITER);
  EXPECT_EQ(1, ITER);
  EXPECT_EQ((Point{0.50001f, 0.49999f}), X);

  RecordingStep above_one({{{0.99999f, 0.5f}, 0}, {{1.00002f, 0.5f}, 0}});
  model::iterate_newton(above_one, 0, X, ITER);
  EXPECT_EQ(2, ITER);
  EXPECT_EQ((Point{1.00002f, 0.5f}), X);
}

// Two ideal phases: a liquid (phase 1) and a solid (phase 2) that melts at
// 1000 K as pure A and at 1200 K as pure B; an optional third phase like the
// solid but lower in energy by 100 J/mol everywhere.
struct System {
  std::int32_t nphase;
  std::vector<float> gpure, lparam;
  explicit System(std::int32_t n) : nphase(n), gpure(4 * n, 0.0f), lparam(6 * n, 0.0f) {
    set_pure(2, 1, -10000.0f, 10.0f);
    set_pure(2, 2, -12000.0f, 10.0f);
    if (n == 3) {
      set_pure(3, 1, -10100.0f, 10.0f);
      set_pure(3, 2, -12100.0f, 10.0f);
    }
  }
  void set_pure(std::int32_t i, std::int32_t c, float a, float b) {
    gpure[model::gpure_offset(nphase, i, c, 1)] = a;
    gpure[model::gpure_offset(nphase, i, c, 2)] = b;
  }
  model::PhaseTables tables() const { return {gpure.data(), lparam.data(), nphase}; }
};

os::TimeOfDay noon() { return {12, 0, 0, 0}; }

class Search : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = numeric::replace_time_source(noon); }
  void TearDown() override { numeric::replace_time_source(previous_); }
  numeric::TimeSource previous_ = nullptr;
};

TEST_F(Search, FindsTheStableTieLineOfALensFromEitherSide) {
  System lens(2);
  const float T = 1100.0f;
  Point X{};
  std::int32_t IFLAG = 0, ITER = 0;
  model::SEARCH(lens.tables(), 1, 2, T, X, IFLAG, ITER);
  ASSERT_LT(ITER, 100000);
  EXPECT_EQ(1, IFLAG);
  const double R = 8.314, kA = std::exp(-(-10000 + 10 * 1100.0) / (R * 1100)),
               kB = std::exp(-(-12000 + 10 * 1100.0) / (R * 1100));
  const double liquid = (kA - 1) / (kA - kB);
  EXPECT_NEAR(liquid, X[0], 1e-5);
  EXPECT_NEAR(kB * liquid, X[1], 1e-5);

  Point Y{};
  IFLAG = 0;
  model::SEARCH(lens.tables(), 2, 1, T, Y, IFLAG, ITER);
  EXPECT_EQ(1, IFLAG);
  EXPECT_NEAR(X[0], Y[1], 1e-5);
  EXPECT_NEAR(X[1], Y[0], 1e-5);
}

TEST_F(Search, IdenticalPhasesStopAtTheStartPointAtOnce) {
  System twins(2);
  twins.set_pure(2, 1, 0.0f, 0.0f);
  twins.set_pure(2, 2, 0.0f, 0.0f);
  Point X{};
  std::int32_t IFLAG = 0, ITER = 0;
  model::SEARCH(twins.tables(), 1, 2, 1000.0f, X, IFLAG, ITER);
  EXPECT_EQ(1, ITER);
  EXPECT_EQ((Point{0.5f, 0.5f}), X);
  EXPECT_EQ(1, IFLAG);  // neither phase lies below the other
}

TEST_F(Search, ASearchWithoutEquilibriumRunsOutAndLeavesTheFlagAlone) {
  System lens(2);
  Point X{};
  std::int32_t IFLAG = 7, ITER = 0;
  model::SEARCH(lens.tables(), 1, 2, 900.0f, X, IFLAG, ITER);  // below both melting points
  EXPECT_EQ(100001, ITER);
  EXPECT_EQ(7, IFLAG);
}

TEST_F(Search, AnEquilibriumUndercutByAThirdPhaseIsNotStable) {
  System three(3);
  Point X{};
  std::int32_t IFLAG = 0, ITER = 0;
  model::SEARCH(three.tables(), 1, 2, 1100.0f, X, IFLAG, ITER);
  ASSERT_LT(ITER, 100000);
  EXPECT_EQ(0, IFLAG);
  EXPECT_TRUE(model::undercut_by_some_phase(three.tables(), 1, 2, 1100.0f, X));
  // Between the liquid and the lower solid the equilibrium stands.
  IFLAG = 0;
  model::SEARCH(three.tables(), 1, 3, 1100.0f, X, IFLAG, ITER);
  ASSERT_LT(ITER, 100000);
  EXPECT_EQ(1, IFLAG);
}

TEST_F(Search, CallsWithinOneClockSecondGiveIdenticalResults) {
  System lens(2);
  for (float T : {990.0f, 1100.0f, 1210.0f}) {
    SCOPED_TRACE(T);
    Point X1{}, X2{};
    std::int32_t IFLAG1 = 0, IFLAG2 = 0, ITER1 = 0, ITER2 = 0;
    model::SEARCH(lens.tables(), 1, 2, T, X1, IFLAG1, ITER1);
    model::SEARCH(lens.tables(), 1, 2, T, X2, IFLAG2, ITER2);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(X1), std::bit_cast<std::uint64_t>(X2));
    EXPECT_EQ(IFLAG1, IFLAG2);
    EXPECT_EQ(ITER1, ITER2);
  }
}

// The generator's state after n draws from `seed`, by the closed form of the
// recurrence s' = 69069*s + 1 (mod 2^32): s_n = a^n*s + (a^n - 1)/(a - 1),
// the sum formed as 1 + a + ... + a^(n-1) by doubling. Independent of the
// generator's own code.
std::uint32_t state_after(std::uint32_t seed, std::uint64_t n) {
  std::uint32_t power = 1, sum = 0;    // a^k and 1 + a + ... + a^(k-1) for the k done so far
  std::uint32_t a = 69069, a_sum = 1;  // a^(2^i) and its partial sum
  for (; n != 0; n >>= 1) {
    if (n & 1) {
      sum = sum * a + a_sum;
      power *= a;
    }
    a_sum = a_sum * a + a_sum;
    a *= a;
  }
  return power * seed + sum;
}

float draw_of(std::uint32_t state) { return static_cast<float>(state >> 8) * 0x1p-24f; }

std::int32_t clock_second = 0;
os::TimeOfDay clock_at_second() { return {clock_second / 3600, clock_second / 60 % 60, clock_second % 60, 0}; }

TEST(SearchClock, EachSearchSeedsItsRestartsFromTheSecondOfTheDayItStarts) {
  // Pure B far above pure A in the second phase: every Newton step leaves the
  // unit square, so every one of the 100001 iterations restarts, and the last
  // point is the 100001st pair of draws from the seed (no draw of these two
  // runs lands on 0).
  System apart(2);
  apart.set_pure(2, 1, 1.0e6f, 0.0f);
  apart.set_pure(2, 2, 1.0e6f, 0.0f);
  const numeric::TimeSource previous = numeric::replace_time_source(clock_at_second);
  for (std::int32_t second : {43200, 86399}) {
    SCOPED_TRACE(second);
    clock_second = second;
    Point X{};
    std::int32_t IFLAG = 0, ITER = 0;
    model::SEARCH(apart.tables(), 1, 2, 1000.0f, X, IFLAG, ITER);
    EXPECT_EQ(100001, ITER);
    const auto seed = static_cast<std::uint32_t>(second);
    EXPECT_EQ(draw_of(state_after(seed, 2 * 100001 - 1)), X[0]);
    EXPECT_EQ(draw_of(state_after(seed, 2 * 100001)), X[1]);
  }
  numeric::replace_time_source(previous);
  // The closed form agrees with the worked draws from noon.
  EXPECT_EQ(2983780801u, state_after(43200, 1));
  EXPECT_EQ(3236318348u, state_after(43200, 4));
}

}  // namespace
