// One free-format read operation on any source of lines: the core
// of FREE_READ, which returns its failure instead of ending the run.
#pragma once

#include <cstdint>
#include <span>

#include "textio/free_read.h"
#include "textio/line_source.h"

namespace textio {

struct ReadStatus {
  // 0, or the error number the operation failed with: 22 (line too long),
  // 24 (end of input), 39 (failed read), 41 (no memory for the scan),
  // 59 (syntax) or 64 (conversion).
  std::int32_t error = 0;
  int system_error = 0;  // the errno the report shows with it, 0 for none
};

// Reads the next line of `lines` and fills `items` in order from as many lines
// as they need; what is left of the last line read is dropped. On a failure
// the items filled so far keep their new values.
ReadStatus read_list(LineSource& lines, std::span<const ReadItem> items);

}  // namespace textio
