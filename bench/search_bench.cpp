// The cost of one search iteration, side by side with the work no iteration
// can avoid.
//
// The floor kernel does, per step, exactly that work and nothing else: the
// four double logarithms of a point, the four divisions of the Jacobian and
// the eleven of the 2 x 2 inversion, each step's point depending on the
// previous step's results so nothing overlaps across steps more than it can
// in the search. "SearchVsFloor" times both in one run and reports their
// ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "model/search.h"
#include "numeric/seconds_since_midnight.h"

namespace {

constexpr int kFullSearchIterations = 100001;

// One floor step from (x1, x2); returns the next point, inside (0, 1).
inline void floor_step(double& x1, double& x2, double RT) {
  const double l1 = std::log(x1), l2 = std::log(1.0 - x1), l3 = std::log(x2), l4 = std::log(1.0 - x2);
  const double j11 = RT / (1.0 - x1), j12 = RT / (1.0 - x2), j21 = RT / x1, j22 = RT / x2;
  // The inversion's divisions: the pivot ratios, the factor, the normalisation.
  const double big = j11 / j12, ratio = j21 / j22, factor = j21 / j11;
  const double d1 = j11 + big, d2 = j22 - factor * j12 + ratio;
  const double a12 = j12 / d1, b11 = 1.0 / d1, b12 = factor / d1, a11 = j11 / d1;
  const double a21 = j21 / d2, b21 = -factor / d2, b22 = 1.0 / d2, a22 = d2 / d2;
  const double step1 = (b11 - a12 * b21) * (l1 - l3) + (b12 - a12 * b22) * (l2 - l4);
  const double step2 = b21 * (l1 - l3) + b22 * (l2 - l4) + a11 + a21 + a22;
  const double t1 = std::fabs(step1), t2 = std::fabs(step2);
  x1 = 0.05 + 0.9 * (t1 - std::floor(t1));
  x2 = 0.05 + 0.9 * (t2 - std::floor(t2));
}

double floor_kernel(int steps) {
  double x1 = 0.3, x2 = 0.6;
  for (int k = 0; k < steps; ++k) floor_step(x1, x2, 8.314 * 900.0);
  return x1 + x2;
}

// The ideal lens used throughout: below both melting points (900 K) there is
// no common tangent, so a search runs its full 100001 iterations.
struct Lens {
  float gpure[8] = {0, -10000, 0, -12000, 0, 10, 0, 10};
  float lparam[12] = {};
  model::PhaseTables tables() const { return {gpure, lparam, 2}; }
};

os::TimeOfDay fixed_noon() { return {12, 0, 0, 0}; }

template <auto Search>
void run_search(benchmark::State& state, float T) {
  numeric::replace_time_source(fixed_noon);
  Lens lens;
  model::Point X{};
  std::int32_t IFLAG = 0, ITER = 0, iterations = 0;
  for (auto _ : state) {
    IFLAG = 0;
    Search(lens.tables(), 1, 2, T, X, IFLAG, ITER);
    iterations += ITER;
    benchmark::DoNotOptimize(X);
  }
  state.counters["ns_per_iteration"] =
      benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ITER"] = ITER;
}

void FloorKernel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(floor_kernel(kFullSearchIterations));
  state.counters["ns_per_iteration"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFullSearchIterations,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FloorKernel)->Unit(benchmark::kMillisecond);

void SearchNoEquilibrium(benchmark::State& state) { run_search<model::SEARCH>(state, 900.0f); }
BENCHMARK(SearchNoEquilibrium)->Unit(benchmark::kMillisecond);

void SearchNoEquilibriumReference(benchmark::State& state) { run_search<model::SEARCH_REFERENCE>(state, 900.0f); }
BENCHMARK(SearchNoEquilibriumReference)->Unit(benchmark::kMillisecond);

void SearchConverging(benchmark::State& state) { run_search<model::SEARCH>(state, 1100.0f); }
BENCHMARK(SearchConverging)->Unit(benchmark::kMicrosecond);

void SearchConvergingReference(benchmark::State& state) { run_search<model::SEARCH_REFERENCE>(state, 1100.0f); }
BENCHMARK(SearchConvergingReference)->Unit(benchmark::kMicrosecond);

// Both loops timed in the same run, alternating, so the ratio compares them
// under the same machine conditions.
void SearchVsFloor(benchmark::State& state) {
  numeric::replace_time_source(fixed_noon);
  Lens lens;
  using Clock = std::chrono::steady_clock;
  double search_seconds = 0, floor_seconds = 0, search_iterations = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    model::Point X{};
    std::int32_t IFLAG = 0, ITER = 0;
    model::SEARCH(lens.tables(), 1, 2, 900.0f, X, IFLAG, ITER);
    benchmark::DoNotOptimize(X);
    auto middle = Clock::now();
    benchmark::DoNotOptimize(floor_kernel(ITER));
    auto end = Clock::now();
    search_seconds += std::chrono::duration<double>(middle - start).count();
    floor_seconds += std::chrono::duration<double>(end - middle).count();
    search_iterations += ITER;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["search_ns_per_iteration"] = 1e9 * search_seconds / search_iterations;
  state.counters["floor_ns_per_iteration"] = 1e9 * floor_seconds / search_iterations;
  state.counters["search_over_floor"] = search_seconds / floor_seconds;
}
BENCHMARK(SearchVsFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
