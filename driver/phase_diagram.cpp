#include "driver/phase_diagram.h"

#include "driver/dialogue.h"
#include "driver/driver_state.h"
#include "driver/sweep.h"
#include "textio/run_start.h"
#include "textio/units.h"

namespace driver {

void run_phase_diagram() {
  textio::begin_run();
  // Created before the first question, so an older "data.txt" is emptied even
  // when the dialogue is abandoned. A refusal is not acted on: the rows then
  // go to the fallback file when the first one is written.
  [[maybe_unused]] std::int32_t open_status =
      textio::UNIT_OPEN(textio::kResultsUnit, "data.txt", "REPLACE", "WRITE", "REWIND");

  DriverState state;
  run_dialogue(state);
  sweep_temperatures(state);

  textio::UNIT_CLOSE(textio::kResultsUnit);
  textio::close_every_unit();
}

}  // namespace driver
