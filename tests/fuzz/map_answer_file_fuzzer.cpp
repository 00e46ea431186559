// Arbitrary bytes as an answer file of phasediagram-map: it is read into a
// system or refused with an AnswerFileError naming a line within the input,
// and a system that is read is mapped over at most three temperatures of its
// range (systems of up to six phases). Every tie-line must then have its ends
// in order inside [0, 1] and name phases of the system, and the JSON document
// must read back. No crash, hang, sanitizer report or runaway allocation.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "map_files/map_json.h"
#include "equilibrium/phase_mapping.h"
#include "map/answer_file.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "map_answer_file fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  mapcli::AnswerFile answers;
  try {
    answers = mapcli::read_answer_file(input);
  } catch (const mapcli::AnswerFileError& error) {
    const auto lines = std::count(input.begin(), input.end(), '\n');
    if (error.line() < 1 || error.line() > lines + 1) fail("an error names a line outside the input");
    return 0;
  }
  equilibrium::System& system = answers.system;
  if (system.phases.empty() || system.phases.size() > 6) return 0;  // a map of no phase is no map
  if (!system.phases.empty()) system.phases[0].liquid = true;
  const double from = std::max(1.0, double(system.TLOW));
  const equilibrium::Grid grid{from, std::min(from + 2.0, std::max(from, double(system.THIGH))), 1.0};
  const equilibrium::PhaseMap map = equilibrium::compute_map(system, grid);
  for (const equilibrium::TieLine& t : map.tielines) {
    if (!(t.x_a >= 0.0 && t.x_a <= t.x_b && t.x_b <= 1.0)) fail("a tie-line's ends out of order or outside [0, 1]");
    if (t.phase_a < 1 || t.phase_b < 1 || std::size_t(t.phase_a) > system.phases.size() ||
        std::size_t(t.phase_b) > system.phases.size())
      fail("a tie-line names a phase the system lacks");
  }
  const equilibrium::PhaseMap back = map_files::map_from_json(map_files::to_json(map));
  if (back.tielines.size() != map.tielines.size()) fail("the JSON document loses tie-lines");
  return 0;
}
