// phasediagram-map's cost on corpus binaries whose phases mix vacancies with
// atoms or order on several sublattices (the map of each over its default
// range at 1 K, or at the step its name gives), and beside each the
// minimisation over those phases' site fractions alone, at every temperature
// of the grid and the 999 even compositions of the envelope's grid, so that
// its share of the map is measured.
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "equilibrium/binary_selection.h"
#include "equilibrium/database_system.h"
#include "equilibrium/many_sublattice_phase.h"
#include "equilibrium/phase_mapping.h"
#include "tdb/tdb_reader.h"

namespace {

equilibrium::System corpus_system(const std::string& file, const std::string& A, const std::string& B) {
  std::ifstream in("/work/shared/tdb/corpus/" + file);
  std::stringstream contents;
  contents << in.rdbuf();
  return equilibrium::database_system(equilibrium::select_binary(tdb::read_tdb(contents.str()), A, B));
}

void MapCorpus(benchmark::State& state, const std::string& file, const std::string& A, const std::string& B,
               double step = 1.0) {
  const equilibrium::System system = corpus_system(file, A, B);
  const equilibrium::Grid grid{equilibrium::default_database_from(), equilibrium::default_database_to(system), step};
  for (auto _ : state) {
    const equilibrium::PhaseMap map = equilibrium::compute_map(system, grid);
    benchmark::DoNotOptimize(map.invariants.data());
  }
  state.counters["temperatures"] = equilibrium::grid_size(grid);
}

void SiteMinimum(benchmark::State& state, const std::string& file, const std::string& A, const std::string& B,
                 double step = 1.0) {
  const equilibrium::System system = corpus_system(file, A, B);
  const equilibrium::Grid grid{equilibrium::default_database_from(), equilibrium::default_database_to(system), step};
  const int temperatures = int(equilibrium::grid_size(grid));
  for (auto _ : state) {
    double sum = 0.0;
    for (const equilibrium::Phase& phase : system.phases) {
      const auto* many = dynamic_cast<const equilibrium::ManySublatticePhase*>(phase.model.get());
      if (!many) continue;
      for (int t = 0; t < temperatures; ++t) {
        const auto at = many->at_temperature(grid.from + t * grid.step);
        for (int k = 1; k < 1000; ++k) sum += at.G(k / 1000.0, 1.0 - k / 1000.0);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK_CAPTURE(MapCorpus, AlFe_bcc_vacancies, "alcfe_b2.tdb", "AL", "FE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SiteMinimum, AlFe_bcc_vacancies, "alcfe_b2.tdb", "AL", "FE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapCorpus, AlFe_Al13Fe4, "alfe_sei.TDB", "AL", "FE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SiteMinimum, AlFe_Al13Fe4, "alfe_sei.TDB", "AL", "FE")->Unit(benchmark::kMillisecond);
// A magnetic phase ordering on two sublattices (no certificate: every
// composition consults the samples), and a B2 phase with vacancies on both
// of its equivalent sublattices beside one with a sublattice of NI and VA
// (at 10 K: at 1 K one map takes about a minute).
BENCHMARK_CAPTURE(MapCorpus, AlNi_magnetic_gamma_prime, "issue43.tdb", "AL", "NI")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SiteMinimum, AlNi_magnetic_gamma_prime, "issue43.tdb", "AL", "NI")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapCorpus, AlNi_b2_vacancies_10K, "alnifcc4sl.tdb", "AL", "NI", 10.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SiteMinimum, AlNi_b2_vacancies_10K, "alnifcc4sl.tdb", "AL", "NI", 10.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
