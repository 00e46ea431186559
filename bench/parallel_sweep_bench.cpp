// The whole sweep with every processor against one thread, in process and
// side by side in one run, with the restarts seeded as if at noon:
//   no_equilibrium    no search finds a tangent; each runs its full 100001
//                     iterations (about 7 ms)
//   converging        every search converges, after restarts (about 1700
//                     iterations, 0.13 ms, each)
//   converging_fast   every search converges within a few iterations (about
//                     a microsecond): writing the rows, which one thread
//                     does, is then nine tenths of the sweep, and no count
//                     of threads shortens that
//
// With oneTBB present at configure time the same sweeps also run through
// tbb::parallel_pipeline (searches in a parallel stage, rows in a serial
// in-order stage), the alternative the sweep's worker pool was measured
// against.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/example_state.h"
#include "driver/sweep.h"
#include "driver/temperature_row.h"
#include "numeric/seconds_since_midnight.h"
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
        tbb::make_filter<void, Search>(tbb::filter_mode::serial_in_order, [&](tbb::flow_control& control) {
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
        }) & tbb::make_filter<Search, Search>(tbb::filter_mode::parallel, [&](Search search) {
          const auto T = static_cast<float>(driver::temperature_at(state.TLOW, search.step));
          model::SEARCH(tables, search.I, search.J, T, search.outcome.X, search.outcome.IFLAG, search.outcome.ITER);
          return search;
        }) & tbb::make_filter<Search, void>(tbb::filter_mode::serial_in_order, [&](const Search& search) {
          row[filled++] = search.outcome;
          if (filled < row.size()) return;
          std::size_t k = 0;
          driver::write_temperature_row(state, static_cast<float>(driver::temperature_at(state.TLOW, search.step)),
                                        [&](std::int32_t, std::int32_t) { return row[k++]; });
          filled = 0;
        }));
  });
}
#endif

enum class Way { OneThread, WorkerPool, Pipeline };

// Below both melting points of the ideal lens no pair has a common tangent.
driver::DriverState no_equilibrium() { return bench::load_example("ideal-lens.txt", "900 939"); }

// Three phases with strong interactions: from (0.5, 0.5) Newton's method
// leaves the unit square, and every pair finds its tangent only after many
// restarts.
driver::DriverState converging() {
  return bench::load_answers(
      "3\n-5922 -1\n-11401 10\n2846 6\n3040 -9\n-5509 0\n-7195 1\n"
      "-29964 -1\n21008 0\n-13919 -4\n24260 3\n25896 4\n3363 10\n-18618 -1\n13058 0\n6470 9\n"
      "1340 1399\n");
}

// Inside the copper-nickel-like lens.
driver::DriverState converging_fast() { return bench::load_example("cu-ni-lens.txt", "1360 1720"); }

os::TimeOfDay fixed_noon() { return {12, 0, 0, 0}; }

void ParallelSweep(benchmark::State& bench, driver::DriverState (*sweep)(), Way way) {
  numeric::replace_time_source(fixed_noon);
  driver::DriverState state = sweep();
  const int processors = os::usable_processor_count();
  for (auto _ : bench) {
    bench::ConsoleToNowhere quiet;
    switch (way) {
      case Way::OneThread:
        driver::sweep_temperatures(state, model::SEARCH, 1);
        break;
      case Way::WorkerPool:
        driver::sweep_temperatures(state, model::SEARCH, processors);
        break;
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

#define PARALLEL_SWEEP(name, sweep, way, iterations) \
  BENCHMARK_CAPTURE(ParallelSweep, name, sweep, way) \
      ->Unit(benchmark::kMillisecond)                \
      ->UseRealTime()                                \
      ->Iterations(iterations)

PARALLEL_SWEEP(no_equilibrium_one_thread, no_equilibrium, Way::OneThread, 3);
PARALLEL_SWEEP(no_equilibrium_all_threads, no_equilibrium, Way::WorkerPool, 3);
PARALLEL_SWEEP(converging_one_thread, converging, Way::OneThread, 5);
PARALLEL_SWEEP(converging_all_threads, converging, Way::WorkerPool, 5);
PARALLEL_SWEEP(converging_fast_one_thread, converging_fast, Way::OneThread, 10);
PARALLEL_SWEEP(converging_fast_all_threads, converging_fast, Way::WorkerPool, 10);
#ifdef PHASEDIAGRAM_BENCH_TBB
PARALLEL_SWEEP(no_equilibrium_tbb_pipeline, no_equilibrium, Way::Pipeline, 3);
PARALLEL_SWEEP(converging_tbb_pipeline, converging, Way::Pipeline, 5);
PARALLEL_SWEEP(converging_fast_tbb_pipeline, converging_fast, Way::Pipeline, 10);
#endif

}  // namespace
