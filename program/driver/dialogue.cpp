/*
 * Reads the run's input from the console into DriverState, in a fixed order. It asks for the
 * number of phases, derives NFACT and creates every table from it. It then reads two pure-energy
 * pairs for each phase, then three interaction pairs for each phase, and last the temperature
 * range. The gpure and lparam lambdas turn 1-based indices into offsets in the flat tables and
 * return references, so each free-format read stores straight into a table entry.
 */
#include "driver/dialogue.h"

#include "driver/prompts.h"
#include "model/phase_tables.h"
#include "textio/free_read.h"
#include "textio/free_write.h"
#include "textio/units.h"

namespace driver {

namespace {

void ask(std::string_view question) {
  const textio::WriteItem items[] = {question};
  textio::FREE_WRITE(textio::kConsoleOutputUnit, items);
}

void ask_about_phase(std::int32_t phase, std::string_view question) {
  const textio::WriteItem items[] = {kPhaseWord, phase, question};
  textio::FREE_WRITE(textio::kConsoleOutputUnit, items);
}

void read_pair(float& a, float& b) {
  const textio::ReadItem items[] = {&a, &b};
  textio::FREE_READ(textio::kConsoleInputUnit, items);
}

}  // namespace

// Sizes come from table_extents. For NPHASE = 3 that gives GPURE 12 floats, LPARAM 18, BOUND and
// ROW 12 each, TIEABOVE and TIEBELOW 6, and XABOVE and XBELOW 3. A phase count below 1 leaves
// every table empty.
void create_tables(DriverState& state) {
  TableExtents extents = table_extents(state.NPHASE);
  state.GPURE = RealTable(extents.phases * 2 * 2);
  state.LPARAM = RealTable(extents.phases * 3 * 2);
  state.BOUND = RealTable(extents.boundary);
  state.ROW = RealTable(extents.boundary);
  state.TIEABOVE = RealTable(extents.phases * 2);
  state.TIEBELOW = RealTable(extents.phases * 2);
  state.XABOVE = RealTable(extents.phases);
  state.XBELOW = RealTable(extents.phases);
}

void run_dialogue(DriverState& state, const PromptSet& prompts) {
  ask(prompts.number_of_phases);
  {
    const textio::ReadItem items[] = {&state.NPHASE};
    textio::FREE_READ(textio::kConsoleInputUnit, items);
  }
  // NFACT and the tables depend on NPHASE, so they can only be made after it is read, and the
  // lambdas below index tables that must already exist.
  state.NFACT = factorial_wrapping(state.NPHASE);
  create_tables(state);

  const std::int32_t n = state.NPHASE;
  auto gpure = [&](std::int32_t i, std::int32_t c, std::int32_t k) -> float& {
    return state.GPURE.data()[model::gpure_offset(n, i, c, k)];
  };
  auto lparam = [&](std::int32_t i, std::int32_t m, std::int32_t k) -> float& {
    return state.LPARAM.data()[model::lparam_offset(n, i, m, k)];
  };

  // The answers must come in this order: every phase's pure energies first, then every phase's
  // interaction parameters.
  for (std::int32_t i = 1; i <= n; ++i) {
    ask_about_phase(i, prompts.pure_a);
    read_pair(gpure(i, 1, 1), gpure(i, 1, 2));
    ask_about_phase(i, prompts.pure_b);
    read_pair(gpure(i, 2, 1), gpure(i, 2, 2));
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    ask_about_phase(i, prompts.interaction);
    // One question for each phase is followed by three pairs of answers, for m = 1 to 3.
    for (std::int32_t m = 1; m <= 3; ++m) read_pair(lparam(i, m, 1), lparam(i, m, 2));
  }

  ask(prompts.temperature_range);
  const textio::ReadItem range[] = {&state.TLOW, &state.THIGH};
  textio::FREE_READ(textio::kConsoleInputUnit, range);
}

}  // namespace driver
