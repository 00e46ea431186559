#include "driver/phase_diagram.h"

#include "driver/dialogue.h"
#include "driver/driver_state.h"
#include "driver/prompts.h"
#include "driver/stopped_clock.h"
#include "driver/sweep.h"
#include "os/console_charset.h"
#include "textio/run_start.h"
#include "textio/units.h"

namespace driver {

namespace {

const PromptSet& prompts_for(PromptChoice choice) {
  switch (choice) {
    case PromptChoice::Cp949:
      return kCp949Prompts;
    case PromptChoice::Utf8:
      return kUtf8Prompts;
    case PromptChoice::English:
      return kEnglishPrompts;
    case PromptChoice::Auto:
      break;
  }
  return os::standard_output_is_utf8_terminal() ? kUtf8Prompts : kCp949Prompts;
}

}  // namespace

void run_phase_diagram(const RunOptions& options) {
  textio::begin_run();
  if (options.seed) stop_clock_at(*options.seed);
  // Created before the first question, so an older "data.txt" is emptied even
  // when the dialogue is abandoned. A refusal is not acted on: the rows then
  // go to the fallback file when the first one is written.
  [[maybe_unused]] std::int32_t open_status =
      textio::UNIT_OPEN(textio::kResultsUnit, "data.txt", "REPLACE", "WRITE", "REWIND");

  DriverState state;
  run_dialogue(state, prompts_for(options.prompts));
  sweep_temperatures(state, model::SEARCH, options.threads);

  textio::UNIT_CLOSE(textio::kResultsUnit);
  textio::close_every_unit();
}

}  // namespace driver
