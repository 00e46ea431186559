// phasediagram-map's cost on databases: each shipped database over its
// default range at 1 K, as `phasediagram-map DB --elements A,B` maps it.
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "equilibrium/binary_selection.h"
#include "equilibrium/database_system.h"
#include "equilibrium/phase_mapping.h"
#include "tdb/tdb_reader.h"

namespace {

void MapDatabase(benchmark::State& state, const std::string& file, const std::string& A, const std::string& B) {
  std::ifstream in(std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/databases/" + file);
  std::stringstream contents;
  contents << in.rdbuf();
  const equilibrium::System system =
      equilibrium::database_system(equilibrium::select_binary(tdb::read_tdb(contents.str()), A, B));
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

BENCHMARK_CAPTURE(MapDatabase, pbsn, "pbsn.tdb", "PB", "SN")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapDatabase, alzn_mey, "alzn_mey.tdb", "AL", "ZN")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapDatabase, cumg, "cumg.tdb", "CU", "MG")->Unit(benchmark::kMillisecond);

}  // namespace
