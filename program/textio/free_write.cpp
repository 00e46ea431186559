/*
 * Lays out a write operation's items into records of kLineWidth bytes, passing each finished
 * record to the unit through a callback that turns the untyped pointer back into the unit.
 */
#include "textio/free_write.h"

#include "textio/units.h"

namespace textio {

namespace {

void write_to_unit(void* unit, std::string_view record) { write_record(*static_cast<TEXT_UNIT*>(unit), record); }

}  // namespace

void FREE_WRITE(std::int32_t unit, std::span<const WriteItem> items) {
  TEXT_UNIT& connected = connected_unit(unit);
  RecordLayout layout(kLineWidth, write_to_unit, &connected);
  for (const WriteItem& item : items) layout.add(item);
  layout.finish();
}

}  // namespace textio
