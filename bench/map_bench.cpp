// phasediagram-map's cost: each shipped example over its whole range at 1 K
// with its invariants, a 10-phase system over 1000 K, and systems whose
// phases share pure-component energies (equal at the ends, or equal at one
// grid temperature), which once flickered between phases.
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "equilibrium/phase_mapping.h"
#include "map/answer_file.h"

namespace {

equilibrium::System example(const std::string& name) {
  std::ifstream file(std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/" + name + ".txt");
  std::stringstream contents;
  contents << file.rdbuf();
  equilibrium::System system = mapcli::read_answer_file(contents.str()).system;
  system.phases[0].liquid = true;
  return system;
}

void MapExample(benchmark::State& state, const std::string& name) {
  const equilibrium::System system = example(name);
  const equilibrium::Grid grid{double(system.TLOW), double(system.THIGH), 1.0};
  std::size_t tielines = 0;
  for (auto _ : state) {
    const equilibrium::PhaseMap map = equilibrium::compute_map(system, grid);
    tielines = map.tielines.size();
    benchmark::DoNotOptimize(map.invariants.data());
  }
  state.counters["temperatures"] = equilibrium::grid_size(grid);
  state.counters["tielines"] = double(tielines);
}

// Ten phases of mixed kinds: a liquid, terminal solutions and intermediate
// phases, fixed by one seed.
equilibrium::System ten_phases() {
  std::mt19937_64 random(10);
  std::uniform_real_distribution<double> penalty(2000, 12000), entropy(8, 11), interaction(-30000, 20000);
  equilibrium::System system;
  equilibrium::Phase liquid;
  liquid.name = "liquid";
  liquid.liquid = true;
  liquid.L[0] = {-5000, 0};
  system.phases.push_back(liquid);
  for (int p = 1; p < 10; ++p) {
    equilibrium::Phase phase;
    phase.name = "phase " + std::to_string(p + 1);
    phase.GA = {-12000 + penalty(random) * (p % 3 == 1 ? 0 : 1), entropy(random)};
    phase.GB = {-14000 + penalty(random) * (p % 3 == 2 ? 0 : 1), entropy(random)};
    phase.L[0] = {interaction(random), 0};
    phase.L[1] = {0.3 * interaction(random), 0};
    system.phases.push_back(phase);
  }
  system.TLOW = 500;
  system.THIGH = 1499;
  return system;
}

void MapTenPhases(benchmark::State& state) {
  const equilibrium::System system = ten_phases();
  const equilibrium::Grid grid{500, 1499, 1};
  std::size_t invariants = 0;
  for (auto _ : state) {
    const equilibrium::PhaseMap map = equilibrium::compute_map(system, grid);
    invariants = map.invariants.size();
  }
  state.counters["invariants"] = double(invariants);
}

// An answer file written on one line, "/" for each line end.
void MapAnswers(benchmark::State& state, std::string answers) {
  std::replace(answers.begin(), answers.end(), '/', '\n');
  equilibrium::System system = mapcli::read_answer_file(answers).system;
  system.phases[0].liquid = true;
  const equilibrium::Grid grid{double(system.TLOW), double(system.THIGH), 1.0};
  std::size_t invariants = 0;
  for (auto _ : state) {
    const equilibrium::PhaseMap map = equilibrium::compute_map(system, grid);
    invariants = map.invariants.size();
  }
  state.counters["invariants"] = double(invariants);
}

// Phase 4 is phase 2 with a lower interaction: below it at every inner x.
const char* const kBelowWithSameEnds =
    "4/0 0/0 0/-4770 7.9419/-3030 13.9186/-2770 7.9419/-7030 13.9186/-4770 7.9419/-3030 13.9186/5000 0/0 0/0 "
    "0/1000 0/0 0/0 0/12000 0/0 0/0 0/900 0/0 0/0 0/400 610";
// The same, with phase 4 1 J/mol lower at B and its interaction equal.
const char* const kOneJouleApart =
    "4/0 0/0 0/-4770 7.9419/-3030 13.9186/-2770 7.9419/-7030 13.9186/-4770 7.9419/-3031 13.9186/5000 0/0 0/0 "
    "0/1000 0/0 0/0 0/12000 0/0 0/0 0/1000 0/0 0/0 0/400 610";
// Pure A's two solids equal at exactly 1250 K, a grid temperature.
const char* const kEqualAtAGridTemperature =
    "3/0 0/0 0/-13260 9.7644/-17480 10.1157/-11260 8.1644/-12480 10.1157/11000 0/0 0/0 0/10000 0/0 0/0 0/5000 0/0 "
    "0/0 0/1200 1800";

}  // namespace

BENCHMARK_CAPTURE(MapAnswers, below_with_same_ends, std::string(kBelowWithSameEnds))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapAnswers, one_joule_apart, std::string(kOneJouleApart))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapAnswers, equal_at_a_grid_temperature, std::string(kEqualAtAGridTemperature))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapExample, ideal_lens, std::string("ideal-lens"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapExample, cu_ni_lens, std::string("cu-ni-lens"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapExample, pb_sn_eutectic, std::string("pb-sn-eutectic"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapExample, ag_pt_peritectic, std::string("ag-pt-peritectic"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapExample, gap_in_fcc, std::string("gap-in-fcc"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapExample, one_fcc_eutectic, std::string("one-fcc-eutectic"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapExample, intermediate_phase, std::string("intermediate-phase"))->Unit(benchmark::kMillisecond);
BENCHMARK(MapTenPhases)->Unit(benchmark::kMillisecond);
