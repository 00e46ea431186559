// The whole sweep of each shipped example, in process: the driver's loop with
// the console and the results file sent nowhere, once with SEARCH and once
// with the reference search that calls the model routines one by one.
#include <benchmark/benchmark.h>

#include "bench/example_state.h"
#include "driver/sweep.h"
#include "model/search.h"

namespace {

void Sweep(benchmark::State& bench, const char* example, driver::SearchRoutine search) {
  driver::DriverState state = bench::load_example(example);
  for (auto _ : bench) {
    bench::ConsoleToNowhere quiet;
    driver::sweep_temperatures(state, search);
  }
  bench.counters["temperatures"] = driver::temperature_count(state.TLOW, state.THIGH);
}

#define SWEEP_BENCHMARKS(name, file)                                                                 \
  BENCHMARK_CAPTURE(Sweep, name, file, model::SEARCH)->Unit(benchmark::kMillisecond)->Iterations(3); \
  BENCHMARK_CAPTURE(Sweep, name##_reference, file, model::SEARCH_REFERENCE)                          \
      ->Unit(benchmark::kMillisecond)                                                                \
      ->Iterations(1)

SWEEP_BENCHMARKS(ideal_lens, "ideal-lens.txt");
SWEEP_BENCHMARKS(cu_ni_lens, "cu-ni-lens.txt");
SWEEP_BENCHMARKS(pb_sn_eutectic, "pb-sn-eutectic.txt");
SWEEP_BENCHMARKS(ag_pt_peritectic, "ag-pt-peritectic.txt");

}  // namespace
