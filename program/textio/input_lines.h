// The lines of a unit's input stream: up to each line feed, a carriage
// return before it dropped, a last line without one kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "textio/line_source.h"
#include "textio/units.h"

namespace textio {

// The longest line a unit delivers, in bytes, unless a test asks for less.
inline constexpr std::size_t kMaxLineBytes = std::numeric_limits<std::int32_t>::max();

// Lines read from the unit's file descriptor through its read-ahead buffer.
//
// A line is the bytes up to a line feed; a carriage return directly before the
// line feed goes with it. A last line without a line feed is a line; a line
// holding only the byte 0x1A is the end of input. What was read beyond the
// line handed out stays in the unit's `read_ahead` for the next line, so the
// source can be made afresh for every read operation. A unit whose stream has
// ended (`input_exhausted`) never reads again; a unit prepared with its bytes
// in `read_ahead` and `input_exhausted` set is therefore a stream held in
// memory.
//
// A line longer than `max_line_bytes`, or one for which memory runs out, is
// TooLong: the source stops reading as soon as the limit is passed, so a line
// without end cannot exhaust memory. The end of a stream that is a pipe comes
// with EPIPE, as the console runtime reports a broken pipe; the end of a file
// or a terminal, and the 0x1A line, come with no system error.
class UnitLineSource final : public LineSource {
 public:
  explicit UnitLineSource(TEXT_UNIT& unit, std::size_t max_line_bytes = kMaxLineBytes);
  LineOutcome next_line(std::string& line) override;

 private:
  LineOutcome take_line(std::string& line);
  LineOutcome hand_out(std::string& line, std::size_t length, std::size_t consumed);
  int read_more();  // 0, or the errno of the failed read
  LineOutcome end_of_input() const;

  TEXT_UNIT& unit_;
  std::size_t max_line_bytes_;
};

}  // namespace textio
