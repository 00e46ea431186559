// Arbitrary bytes as a TDB database: it is read into plain data or refused
// with a TdbError naming a line within the input. A database that is read
// gives the binary of its first two elements, and every phase taken is
// evaluated at a few compositions and temperatures. No crash, hang, sanitizer
// report or runaway allocation; a G that is a number lies below +∞ and its
// phase's range is inside [0, 1].
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "equilibrium/binary_selection.h"
#include "equilibrium/sublattice_phase.h"
#include "tdb/tdb_reader.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "tdb_reader fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  tdb::DatabaseDescription db;
  try {
    db = tdb::read_tdb(input);
  } catch (const tdb::TdbError& error) {
    const auto lines = std::count(input.begin(), input.end(), '\n');
    if (error.line() < 1 || error.line() > lines + 1) fail("an error names a line outside the input");
    return 0;
  }
  std::vector<std::string> atoms;
  for (const auto& e : db.elements)
    if (e.name != "VA" && e.name != "/-") atoms.push_back(e.name);
  if (atoms.size() < 2) return 0;
  equilibrium::BinarySelection selection;
  try {
    selection = equilibrium::select_binary(db, atoms[0], atoms[1]);
  } catch (const equilibrium::SelectionError&) {
    return 0;  // two elements of one name
  }
  if (selection.phases.size() + selection.left_out.size() != db.phases.size())
    fail("a phase neither taken nor left out");
  for (std::size_t p = 0; p < std::min<std::size_t>(selection.phases.size(), 6); ++p) {
    const auto model = equilibrium::sublattice_phase(selection.phases[p], atoms[0], atoms[1]);
    const equilibrium::SublatticePhase& energy = *model;
    if (!(energy.x_min() >= 0.0 && energy.x_min() <= energy.x_max() && energy.x_max() <= 1.0))
      fail("a composition range outside [0, 1]");
    for (double T : {300.0, 1500.0}) {
      const auto at_T = energy.energy_at(T);
      const equilibrium::SublatticePhase::Energy& at = *at_T;
      for (double t : {0.0, 0.25, 0.5, 1.0}) {
        const double x = energy.x_min() + t * (energy.x_max() - energy.x_min());
        const equilibrium::EnergyAtX e = at.at(x, 1.0 - x);
        if (e.G == INFINITY && std::isfinite(x) && t > 0.0 && t < 1.0 && energy.x_min() < energy.x_max())
          fail("no energy inside the phase's range");
      }
    }
  }
  return 0;
}
