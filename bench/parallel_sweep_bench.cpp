// The whole sweep with every processor against one thread, in process and
// side by side in one run, on a sweep whose searches find no equilibrium
// (each runs its full 100001 iterations) and on one whose searches all
// converge (short searches, so the hand-over of each result and the writing
// of the rows weigh most).
//
// With oneTBB present at configure time the same sweeps also run through
// tbb::parallel_pipeline (searches in a parallel stage, rows in a serial
// in-order stage), the alternative the sweep's worker pool was measured
// against.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/example_state.h"
#include "driver/sweep.h"
#include "driver/temperature_row.h"
#include "os/processors.h"

#ifdef PHASEDIAGRAM_BENCH_TBB
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>
#endif

namespace {

#ifdef PHASEDIAGRAM_BENCH_TBB
// The sweep as a three-stage pipeline: the searches in the sweep's order,
// each run in the parallel stage, and the rows written by the serial in-order
// stage once a temperature's searches are all through.
void sweep_with_pipeline(driver::DriverState& state, int threads) {
  const model::PhaseTables tables = state.phase_tables();
  const std::int32_t count = driver::temperature_count(state.TLOW, state.THIGH);
  const std::int32_t n = state.NPHASE;
  struct Search {
    std::int32_t step, I, J;
    driver::SearchOutcome outcome;
  };
  Search next{0, 1, 2, {}};
  std::vector<driver::SearchOutcome> row(static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1));
  std::size_t filled = 0;
  tbb::task_arena arena(threads);
  arena.execute([&] {
    tbb::parallel_pipeline(
        static_cast<std::size_t>(64 * threads),
        tbb::make_filter<void, Search>(tbb::filter_mode::serial_in_order,
                                       [&](tbb::flow_control& control) {
                                         if (next.step == count) {
                                           control.stop();
                                           return Search{};
                                         }
                                         const Search search = next;
                                         next.J += next.J + 1 == next.I ? 2 : 1;
                                         if (next.J > n) {
                                           next.I += 1;
                                           if (next.I > n) {
                                             next.I = 1;
                                             next.step += 1;
                                           }
                                           next.J = next.I == 1 ? 2 : 1;
                                         }
                                         return search;
                                       }) &
            tbb::make_filter<Search, Search>(tbb::filter_mode::parallel,
                                             [&](Search search) {
                                               const auto T = static_cast<float>(
                                                   driver::temperature_at(state.TLOW, search.step));
                                               model::SEARCH(tables, search.I, search.J, T, search.outcome.X,
                                                             search.outcome.IFLAG, search.outcome.ITER);
                                               return search;
                                             }) &
            tbb::make_filter<Search, void>(tbb::filter_mode::serial_in_order, [&](const Search& search) {
              row[filled++] = search.outcome;
              if (filled < row.size()) return;
              std::size_t k = 0;
              driver::write_temperature_row(
                  state, static_cast<float>(driver::temperature_at(state.TLOW, search.step)),
                  [&](std::int32_t, std::int32_t) { return row[k++]; });
              filled = 0;
            }));
  });
}
#endif

enum class Way { OneThread, WorkerPool, Pipeline };

void ParallelSweep(benchmark::State& bench, const char* example, const char* range, Way way) {
  driver::DriverState state = bench::load_example(example, range);
  const int processors = os::usable_processor_count();
  for (auto _ : bench) {
    bench::ConsoleToNowhere quiet;
    switch (way) {
      case Way::OneThread: driver::sweep_temperatures(state, model::SEARCH, 1); break;
      case Way::WorkerPool: driver::sweep_temperatures(state, model::SEARCH, processors); break;
      case Way::Pipeline:
#ifdef PHASEDIAGRAM_BENCH_TBB
        sweep_with_pipeline(state, processors);
#endif
        break;
    }
  }
  bench.counters["threads"] = way == Way::OneThread ? 1 : processors;
  bench.counters["temperatures"] = driver::temperature_count(state.TLOW, state.THIGH);
}

// Below both melting points of the ideal lens no pair has a common tangent.
constexpr const char* kNoEquilibrium = "900 939";
// Inside the lens every search converges.
constexpr const char* kConverging = "1001 1199";

#define PARALLEL_SWEEPS(name, range, iterations)                                                          \
  BENCHMARK_CAPTURE(ParallelSweep, name##_one_thread, "ideal-lens.txt", range, Way::OneThread)             \
      ->Unit(benchmark::kMillisecond)                                                                       \
      ->UseRealTime()                                                                                       \
      ->Iterations(iterations);                                                                             \
  BENCHMARK_CAPTURE(ParallelSweep, name##_all_threads, "ideal-lens.txt", range, Way::WorkerPool)           \
      ->Unit(benchmark::kMillisecond)                                                                       \
      ->UseRealTime()                                                                                       \
      ->Iterations(iterations)

PARALLEL_SWEEPS(no_equilibrium, kNoEquilibrium, 3);
PARALLEL_SWEEPS(converging, kConverging, 20);

#ifdef PHASEDIAGRAM_BENCH_TBB
BENCHMARK_CAPTURE(ParallelSweep, no_equilibrium_tbb_pipeline, "ideal-lens.txt", kNoEquilibrium, Way::Pipeline)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(ParallelSweep, converging_tbb_pipeline, "ideal-lens.txt", kConverging, Way::Pipeline)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
#endif

}  // namespace
