// Where a read operation gets its lines from: a unit's stream in the program,
// anything that can produce lines in a test.
#pragma once

#include <string>

namespace textio {

enum class LineStatus {
  Line,        // a line was delivered
  EndOfInput,  // the stream ended, or a line held the single byte 0x1A
  ReadFailed,  // the system read failed; system_error holds its errno
  TooLong,     // the line cannot be held in memory
};

struct LineOutcome {
  LineStatus status = LineStatus::Line;
  // The errno a report shows with the failure, 0 for none: the failed read's
  // own, or EPIPE for the end of a pipe.
  int system_error = 0;
};

class LineSource {
 public:
  virtual ~LineSource() = default;
  // Puts the next line, without its line end, into `line` (only when the
  // status is Line).
  virtual LineOutcome next_line(std::string& line) = 0;
};

}  // namespace textio
