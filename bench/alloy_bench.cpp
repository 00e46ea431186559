// Questions about one alloy once its map is computed: a point (T, x), and the
// equilibrium and Scheil paths over 1000 temperatures, on the lead–tin
// example.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "equilibrium/alloy_path.h"
#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_mapping.h"
#include "equilibrium/phase_model.h"
#include "equilibrium/point_equilibrium.h"
#include "equilibrium/scheil.h"
#include "map/answer_file.h"

namespace {

struct LeadTin {
  LeadTin()
      : system(read()),
        solver(system),
        map(equilibrium::compute_map(system, {400, 610, 1})),
        points(solver, map.invariants) {}
  static equilibrium::System read() {
    std::ifstream file(std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/pb-sn-eutectic.txt");
    std::stringstream contents;
    contents << file.rdbuf();
    equilibrium::System system = mapcli::read_answer_file(contents.str()).system;
    system.phases[0].liquid = true;
    return system;
  }
  equilibrium::System system;
  equilibrium::EnvelopeSolver solver;
  equilibrium::PhaseMap map;
  equilibrium::PointCalculator points;
};

// 1000 temperatures over the example's whole range.
const std::vector<double> kThousand = equilibrium::grid_temperatures({400, 610, 0.21});

void PointInATwoPhaseField(benchmark::State& state) {
  LeadTin lead_tin;
  for (auto _ : state) benchmark::DoNotOptimize(lead_tin.points.at(473.15, 0.4).mixture.Cp);
}

void EquilibriumPath(benchmark::State& state) {
  LeadTin lead_tin;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        equilibrium::equilibrium_path(lead_tin.points, lead_tin.map.invariants, 0.4, kThousand).size());
  state.counters["temperatures"] = double(kThousand.size());
}

void ScheilPath(benchmark::State& state) {
  LeadTin lead_tin;
  for (auto _ : state)
    benchmark::DoNotOptimize(equilibrium::scheil_path(lead_tin.points, lead_tin.map.invariants, 0.1, kThousand).size());
  state.counters["temperatures"] = double(kThousand.size());
}

}  // namespace

BENCHMARK(PointInATwoPhaseField)->Unit(benchmark::kMillisecond);
BENCHMARK(EquilibriumPath)->Unit(benchmark::kMillisecond);
BENCHMARK(ScheilPath)->Unit(benchmark::kMillisecond);
