// Arbitrary bytes as a TDB database, mapped as phasediagram-map maps one of
// its binaries, on a coarse grid: the first two elements, every phase the
// binary takes. The database is refused with the error the map would report,
// or mapped whole: no crash, hang or sanitizer report, every tie-line between
// phases of the system at compositions within [0, 1], and an incomplete map
// says why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/input_error.h"
#include "equilibrium/database_system.h"
#include "equilibrium/phase_mapping.h"
#include "tests/fuzz/first_binary.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "tdb_map fuzzer: %s\n", what.c_str());
  std::abort();
}

// Coarse enough that an input costs milliseconds, fine enough that the
// phases' changes are searched between the temperatures.
constexpr double kFrom = 300.0;
constexpr double kTo = 2300.0;
constexpr double kStep = 250.0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  equilibrium::System system;
  try {
    const std::optional<fuzzing::Binary> binary = fuzzing::first_binary(input);
    if (!binary) return 0;
    system = binary->system;
  } catch (const cli::InputError& error) {
    if (!std::string_view(error.what()).starts_with("db.tdb")) fail("an error that does not name the database");
    return 0;
  }
  if (system.phases.empty()) return 0;
  equilibrium::PhaseMap map;
  try {
    map = equilibrium::compute_map(system, {kFrom, kTo, kStep});
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return 0;  // a solver's error ends the map with a message, as in the program
  }
  const int phases = int(system.phases.size());
  for (const equilibrium::TieLine& t : map.tielines) {
    if (t.phase_a < 1 || t.phase_a > phases || t.phase_b < 1 || t.phase_b > phases)
      fail("a tie-line names a phase the system lacks");
    if (!(t.x_a >= 0.0 && t.x_a <= 1.0 && t.x_b >= 0.0 && t.x_b <= 1.0)) fail("a composition outside [0, 1]");
    if (!(t.T >= kFrom && t.T <= kTo)) fail("a tie-line outside the grid");
  }
  return 0;
}
