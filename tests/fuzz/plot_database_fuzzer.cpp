// Arbitrary bytes as the database a map carries, taken as the plot takes it
// for --gibbs and --teach: the map is made from the database on a coarse
// grid, written as JSON, read back by the plot, and its phases formed again
// from the carried database. A map made from its own database is never
// refused; one whose carried database was changed may be, with a message
// naming the map. No crash, hang or sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/input_error.h"
#include "equilibrium/phase_mapping.h"
#include "map_files/map_json.h"
#include "plot/database_phases.h"
#include "plot/input_document.h"
#include "tests/fuzz/first_binary.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "plot_database fuzzer: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  equilibrium::PhaseMap made;
  try {
    const std::optional<fuzzing::Binary> binary = fuzzing::first_binary(input);
    if (!binary || binary->system.phases.empty()) return 0;
    const equilibrium::BinarySelection& selection = binary->selection;
    const equilibrium::System& system = binary->system;
    made = equilibrium::compute_map(system, {300.0, 2300.0, 250.0});
    made.elements = {selection.A.name, selection.B.name};
    made.masses = {selection.A.mass, selection.B.mass};
    made.database = std::string(input);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return 0;  // the map refuses it, with its own message
  }
  if (made.tielines.empty()) return 0;
  const std::string json = map_files::to_json(made);
  equilibrium::PhaseMap read;
  try {
    read = std::get<equilibrium::PhaseMap>(plot::parse_drawable(json, "m.json"));
  } catch (const cli::InputError& error) {
    fail(std::string("a map the map wrote is refused: ") + error.what());
  }
  try {
    plot::restore_database_phases(read, "m.json");
  } catch (const cli::InputError& error) {
    // The JSON holds only valid UTF-8: a database with other bytes is
    // carried with them replaced, and may then read differently.
    if (json.find("\xEF\xBF\xBD") != std::string::npos) return 0;
    fail(std::string("a map's own database is refused: ") + error.what());
  }
  return 0;
}
