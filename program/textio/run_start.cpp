#include "textio/run_start.h"

#include "os/run_end.h"
#include "os/standard_streams.h"
#include "textio/units.h"

namespace textio {

void begin_run() {
  os::prepare_standard_streams();
  os::set_unit_closer(close_every_unit_quietly);
}

}  // namespace textio
