// The cost of a database phase's G(x) at one temperature: the Cu-Mg Laves
// phase, whose site fractions are minimised at every x, beside the liquid,
// which needs no minimisation, and the per-temperature set-up they share.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "equilibrium/binary_selection.h"
#include "equilibrium/solution_phase.h"
#include "equilibrium/sublattice_phase.h"
#include "equilibrium/two_sublattice_phase.h"
#include "tdb/tdb_reader.h"

namespace {

std::shared_ptr<const equilibrium::SublatticePhase> cumg_phase(const std::string& name) {
  std::ifstream file(std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/databases/cumg.tdb");
  std::stringstream contents;
  contents << file.rdbuf();
  const equilibrium::BinarySelection s = equilibrium::select_binary(tdb::read_tdb(contents.str()), "CU", "MG");
  for (const tdb::PhaseDescription& p : s.phases)
    if (p.name == name) return equilibrium::sublattice_phase(p, "CU", "MG");
  throw std::runtime_error("no phase " + name);
}

// The phase's own energy at T, of its concrete type, as its curves hold it.
template <typename Run>
void with_energy(const equilibrium::SublatticePhase& phase, double T, Run run) {
  if (const auto* two = dynamic_cast<const equilibrium::TwoSublatticePhase*>(&phase))
    return run(two->at_temperature(T));
  run(dynamic_cast<const equilibrium::SolutionPhase&>(phase).at_temperature(T));
}

// G, G′ and G″ at 1001 compositions across the phase's range.
void EnergyAcrossX(benchmark::State& state, const std::string& name, double T) {
  const auto phase = cumg_phase(name);
  with_energy(*phase, T, [&](const auto& at) {
    for (auto _ : state) {
      double sum = 0.0;
      for (int k = 1; k < 1000; ++k) {
        const double x = k / 1000.0;
        sum += at.at(x, 1.0 - x).G;
      }
      benchmark::DoNotOptimize(sum);
    }
  });
  state.counters["per_x"] =
      benchmark::Counter(999.0 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void SetUpAtTemperature(benchmark::State& state, const std::string& name) {
  const auto phase = cumg_phase(name);
  const auto& laves = dynamic_cast<const equilibrium::TwoSublatticePhase&>(*phase);
  double T = 300.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(laves.at_temperature(T));
    T = T < 1500.0 ? T + 1.0 : 300.0;
  }
}

BENCHMARK_CAPTURE(EnergyAcrossX, laves_400K, std::string("CU2MG"), 400.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EnergyAcrossX, laves_1000K, std::string("CU2MG"), 1000.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EnergyAcrossX, liquid_1000K, std::string("LIQUID"), 1000.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SetUpAtTemperature, laves, std::string("CU2MG"))->Unit(benchmark::kMicrosecond);

}  // namespace
