// The TDB reader's cost: a whole large database read, and a parameter's
// value and slope at one temperature, for a sum of powers of T (what every
// database writes) and for a formula (what EXP and quotients leave).
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "tdb/tdb_reader.h"

namespace {

std::string contents_of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// COST507 (27 elements, 243 phases) from the public databases beside the
// project, when they are there.
void ReadDatabase(benchmark::State& state, const std::string& path) {
  const std::string text = contents_of(path);
  if (text.empty()) {
    state.SkipWithError(("no file " + path).c_str());
    return;
  }
  std::size_t phases = 0;
  for (auto _ : state) phases = tdb::read_tdb(text).phases.size();
  state.counters["phases"] = double(phases);
  state.counters["bytes"] = double(text.size());
}

void EvaluateParameter(benchmark::State& state, const std::string& expression) {
  const tdb::DatabaseDescription db = tdb::read_tdb(
      " ELEMENT A FCC 1 0 0 !\n FUNCTION GA 298.15 -7976.15+137.093038*T-24.3671976*T*LN(T)"
      "-1.884662E-3*T**2-0.877664E-6*T**3+74092*T**(-1); 700 Y -11276.24+223.048446*T-38.5844296*T*LN(T)"
      "+18.531982E-3*T**2-5.764227E-6*T**3+74092*T**(-1); 933.47 Y -11278.378+188.684153*T-31.748192*T*LN(T)"
      "-1.230524E+28*T**(-9); 2900 N !\n PHASE L % 1 1 !\n CONSTITUENT L :A: !\n PARAMETER G(L,A;0) 298.15 " +
      expression + "; 6000 N !\n");
  const tdb::TemperatureFunction& f = db.phases.at(0).parameters.at(0).value;
  double T = 300.0, sum = 0.0;
  for (auto _ : state) {
    sum += f.value(T) + f.slope(T);
    T = T < 2800.0 ? T + 1.0 : 300.0;
  }
  benchmark::DoNotOptimize(sum);
}

BENCHMARK_CAPTURE(ReadDatabase, cost507, std::string(PHASEDIAGRAM_SOURCE_DIR) + "/../shared/tdb/corpus/COST507.tdb")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadDatabase, cumg, std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/databases/cumg.tdb")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EvaluateParameter, powers_of_T, "GA#+1000-3*T");
BENCHMARK_CAPTURE(EvaluateParameter, formula, "GA#+1000*EXP(-T/500)/(1+T)");

}  // namespace
