// phasediagram-map's cost on databases: each shipped database over its
// default range at 1 K, as `phasediagram-map DB --elements A,B` maps it; and
// beside Cu-Mg, the minimisation over the Laves phase's site fractions alone
// at the compositions and temperatures its map samples at least, so that its
// share of the map is measured.
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "equilibrium/binary_selection.h"
#include "equilibrium/two_sublattice_phase.h"
#include "equilibrium/database_system.h"
#include "equilibrium/phase_mapping.h"
#include "tdb/tdb_reader.h"

namespace {

equilibrium::System shipped_system(const std::string& file, const std::string& A, const std::string& B) {
  std::ifstream in(std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/databases/" + file);
  std::stringstream contents;
  contents << in.rdbuf();
  return equilibrium::database_system(equilibrium::select_binary(tdb::read_tdb(contents.str()), A, B));
}

void MapDatabase(benchmark::State& state, const std::string& file, const std::string& A, const std::string& B) {
  const equilibrium::System system = shipped_system(file, A, B);
  const equilibrium::Grid grid{equilibrium::default_database_from(), equilibrium::default_database_to(system), 1.0};
  std::size_t tielines = 0;
  for (auto _ : state) {
    const equilibrium::PhaseMap map = equilibrium::compute_map(system, grid);
    tielines = map.tielines.size();
    benchmark::DoNotOptimize(map.invariants.data());
  }
  state.counters["phases"] = double(system.phases.size());
  state.counters["temperatures"] = equilibrium::grid_size(grid);
  state.counters["tielines"] = double(tielines);
}

// Every phase with two mixing sublattices, at every temperature of the map's
// grid and the 999 even compositions of the envelope's grid, G alone as the
// envelope asks it.
void LavesMinimum(benchmark::State& state, const std::string& file, const std::string& A, const std::string& B) {
  const equilibrium::System system = shipped_system(file, A, B);
  const equilibrium::Grid grid{equilibrium::default_database_from(), equilibrium::default_database_to(system), 1.0};
  const int temperatures = int(equilibrium::grid_size(grid));
  int ordered = 0;
  for (auto _ : state) {
    double sum = 0.0;
    ordered = 0;
    for (const equilibrium::Phase& phase : system.phases) {
      const auto* two = dynamic_cast<const equilibrium::TwoSublatticePhase*>(phase.model.get());
      if (!two) continue;
      ++ordered;
      for (int t = 0; t < temperatures; ++t) {
        const auto at = two->at_temperature(grid.from + t * grid.step);
        for (int k = 1; k < 1000; ++k) sum += at.G(k / 1000.0, 1.0 - k / 1000.0);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["phases"] = ordered;
  state.counters["per_x"] = benchmark::Counter(999.0 * ordered * temperatures * double(state.iterations()),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(MapDatabase, pbsn, "pbsn.tdb", "PB", "SN")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapDatabase, alzn_mey, "alzn_mey.tdb", "AL", "ZN")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapDatabase, cumg, "cumg.tdb", "CU", "MG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LavesMinimum, cumg, "cumg.tdb", "CU", "MG")->Unit(benchmark::kMillisecond);

}  // namespace
