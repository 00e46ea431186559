#include "textio/free_read.h"

#include "textio/fatal_report.h"
#include "textio/input_lines.h"
#include "textio/list_read.h"
#include "textio/units.h"

namespace textio {

void FREE_READ(std::int32_t unit_number, std::span<const ReadItem> items) {
  TEXT_UNIT& unit = connected_unit(unit_number);
  UnitLineSource lines(unit);
  ReadStatus status = read_list(lines, items);
  if (status.error == 0) return;
  // Set even when 0, so the report never shows an older failure's text.
  unit.last_system_error = status.system_error;
  FATAL_REPORT(status.error, &unit);
}

}  // namespace textio
