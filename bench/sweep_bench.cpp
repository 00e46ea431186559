// The whole sweep of each shipped example, in process: the driver's loop with
// the console and the results file sent nowhere, once with SEARCH and once
// with the reference search that calls the model routines one by one.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "driver/dialogue.h"
#include "driver/sweep.h"
#include "model/search.h"
#include "textio/units.h"

namespace {

// Points a standard stream at a file for as long as it lives.
class Redirect {
 public:
  Redirect(int stream, const std::string& path, int flags) : stream_(stream), saved_(dup(stream)) {
    int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) {
      dup2(fd, stream);
      close(fd);
    }
  }
  ~Redirect() {
    dup2(saved_, stream_);
    close(saved_);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int stream_;
  int saved_;
};

// Answers the dialogue from an example file, exactly as the program does.
driver::DriverState load_example(const std::string& name) {
  driver::DriverState state;
  {
    Redirect input(0, std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/" + name, O_RDONLY);
    Redirect output(1, "/dev/null", O_WRONLY);
    driver::run_dialogue(state);
    textio::UNIT_CLOSE(textio::kConsoleInputUnit);
  }
  return state;
}

void results_nowhere() {
  static bool opened = false;
  if (opened) return;
  opened = true;
  textio::UNIT_OPEN(textio::kResultsUnit, "/tmp/phasediagram-bench-rows.txt", "REPLACE", "WRITE", "REWIND");
}

void Sweep(benchmark::State& bench, const char* example, driver::SearchRoutine search) {
  results_nowhere();
  driver::DriverState state = load_example(example);
  for (auto _ : bench) {
    Redirect output(1, "/dev/null", O_WRONLY);
    driver::sweep_temperatures(state, search);
  }
  bench.counters["temperatures"] = driver::temperature_count(state.TLOW, state.THIGH);
}

#define SWEEP_BENCHMARKS(name, file)                                                                          \
  BENCHMARK_CAPTURE(Sweep, name, file, model::SEARCH)->Unit(benchmark::kMillisecond)->Iterations(3);          \
  BENCHMARK_CAPTURE(Sweep, name##_reference, file, model::SEARCH_REFERENCE)                                   \
      ->Unit(benchmark::kMillisecond)                                                                         \
      ->Iterations(1)

SWEEP_BENCHMARKS(ideal_lens, "ideal-lens.txt");
SWEEP_BENCHMARKS(cu_ni_lens, "cu-ni-lens.txt");
SWEEP_BENCHMARKS(pb_sn_eutectic, "pb-sn-eutectic.txt");
SWEEP_BENCHMARKS(ag_pt_peritectic, "ag-pt-peritectic.txt");

}  // namespace
