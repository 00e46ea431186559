#include "textio/input_lines.h"

#include <cerrno>
#include <new>

#include "os/standard_streams.h"

namespace textio {

namespace {

// Bytes asked of the system per read. A terminal delivers one typed line per
// read whatever the size; for a redirected file this bounds the bytes moved
// when a handed-out line is removed from the front of the read-ahead.
constexpr std::size_t kReadChunkBytes = 4096;

constexpr char kEndOfInputByte = '\x1A';

// The length of the line that ends at `end` once a carriage return directly
// before its line feed is removed.
std::size_t without_carriage_return(const std::string& buffer, std::size_t end) {
  return end > 0 && buffer[end - 1] == '\r' ? end - 1 : end;
}

}  // namespace

UnitLineSource::UnitLineSource(TEXT_UNIT& unit, std::size_t max_line_bytes)
    : unit_(unit), max_line_bytes_(max_line_bytes) {}

LineOutcome UnitLineSource::next_line(std::string& line) {
  try {
    return take_line(line);
  } catch (const std::bad_alloc&) {
    return {LineStatus::TooLong, 0};
  }
}

LineOutcome UnitLineSource::take_line(std::string& line) {
  const std::string& buffer = unit_.read_ahead;
  std::size_t searched = 0;  // the bytes already known to hold no line feed
  for (;;) {
    std::size_t line_feed = buffer.find('\n', searched);
    if (line_feed != std::string::npos) {
      return hand_out(line, without_carriage_return(buffer, line_feed), line_feed + 1);
    }
    searched = buffer.size();
    // However the line ends, it is at least this long: stop before reading
    // more of a line that can no longer be delivered.
    if (without_carriage_return(buffer, buffer.size()) > max_line_bytes_) return {LineStatus::TooLong, 0};
    if (unit_.input_exhausted) {
      if (buffer.empty()) return end_of_input();
      // The last line, without a line feed: a carriage return at its end is
      // not before a line feed, so it stays.
      return hand_out(line, buffer.size(), buffer.size());
    }
    if (int error = read_more(); error != 0) return {LineStatus::ReadFailed, error};
  }
}

LineOutcome UnitLineSource::hand_out(std::string& line, std::size_t length, std::size_t consumed) {
  if (length > max_line_bytes_) return {LineStatus::TooLong, 0};
  line.assign(unit_.read_ahead, 0, length);
  unit_.read_ahead.erase(0, consumed);
  if (line.size() == 1 && line[0] == kEndOfInputByte) return {LineStatus::EndOfInput, 0};
  return {LineStatus::Line, 0};
}

int UnitLineSource::read_more() {
  std::string& buffer = unit_.read_ahead;
  const std::size_t kept = buffer.size();
  buffer.resize(kept + kReadChunkBytes);
  os::ReadResult got = os::read_some(unit_.fd, buffer.data() + kept, kReadChunkBytes);
  buffer.resize(kept + (got.count > 0 ? static_cast<std::size_t>(got.count) : 0));
  if (got.count < 0) return got.error;
  if (got.count == 0) unit_.input_exhausted = true;
  return 0;
}

LineOutcome UnitLineSource::end_of_input() const {
  // The console runtime reports the end of a pipe as a broken pipe; a file or
  // a terminal simply ends.
  int system_error = os::stream_kind(unit_.fd) == os::StreamKind::Pipe ? EPIPE : 0;
  return {LineStatus::EndOfInput, system_error};
}

}  // namespace textio
