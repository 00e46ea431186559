// Arbitrary bytes as a results file for phasediagram-map --check: they are
// read into rows or refused with a ResultsFileError, and up to four rows are
// checked against a fixed four-phase system. Every pair of a row gets a
// verdict, a row agrees only when all its pairs are stable and it misses
// nothing, and no crash, hang, sanitizer report or runaway allocation happens
// on the way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "map_files/row_check.h"
#include "results/results_file.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "map_rows_check fuzzer: %s\n", what);
  std::abort();
}

// Liquid, (A), (B) and an intermediate phase, as in the example
// intermediate-phase.txt.
equilibrium::System four_phases() {
  equilibrium::System system;
  const double coefficients[4][5] = {
      {0, 0, 0, 0, -10000}, {-10000, 10, -4000, 10, 10000}, {-2000, 10, -12000, 10, 10000}, {0, 10, -2000, 10, -40000}};
  for (const auto& c : coefficients) {
    equilibrium::Phase phase;
    phase.GA = {c[0], c[1]};
    phase.GB = {c[2], c[3]};
    phase.L[0] = {c[4], 0};
    system.phases.push_back(phase);
  }
  return system;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<results::ResultRow> rows;
  try {
    rows = results::parse_results(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const results::ResultsFileError& error) {
    if (error.line() < 1) fail("an error names no line");
    return 0;
  }
  if (rows.size() > 4) rows.resize(4);
  static const equilibrium::System system = four_phases();
  const std::vector<map_files::RowCheck> checks = map_files::check_rows(system, rows);
  if (checks.size() != rows.size()) fail("a row without its check");
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (checks[k].tielines.size() != (rows[k].values.size() + 1) / 2) fail("a pair without its verdict");
    bool all_stable = checks[k].missed.empty();
    for (const auto& t : checks[k].tielines) all_stable = all_stable && t.verdict == map_files::Verdict::Stable;
    if (checks[k].agrees() != all_stable) fail("agreement does not follow the verdicts");
  }
  return 0;
}
