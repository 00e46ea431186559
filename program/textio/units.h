// The numbered units of text input and output: the console output (-1), the
// console input (-4) and the results file (20). The text layer owns them until
// they are closed; nothing else touches their system handles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace textio {

inline constexpr std::int32_t kConsoleOutputUnit = -1;
inline constexpr std::int32_t kConsoleInputUnit = -4;
inline constexpr std::int32_t kResultsUnit = 20;

// Every unit writes free-format records at most this wide (bytes).
inline constexpr int kLineWidth = 80;

struct TEXT_UNIT {
  std::int32_t number = 0;
  int fd = -1;
  std::string name;  // "CONOUT$", "CONIN$", or the full path of a disk file
  bool can_read = false;
  bool can_write = false;
  // A fallback file that could be opened for reading only: its first write is
  // refused with error 47 instead of reaching the system.
  bool read_only_fallback = false;
  // Set on connecting a disk file: the first record written also cuts the file
  // off right after it, so the file holds exactly this run's records.
  bool cut_after_first_record = false;
  int last_system_error = 0;  // errno of the last failure, 0 if none
  // Input read from the system but not yet handed out as lines.
  std::string read_ahead;
  bool input_exhausted = false;
};

// The unit, connected first if it is not (the consoles to the standard
// streams, any other number to the disk file "zuhl.<n>"). A failed implicit
// connection ends the run with its severe report.
TEXT_UNIT& connected_unit(std::int32_t number);

// Connects `unit` to a disk file. Returns 0, or the error number of the
// refusal (9, 29, 30, 38, 42, 43); writes no message and leaves the unit
// unconnected on failure.
std::int32_t UNIT_OPEN(std::int32_t unit, std::string_view file, std::string_view status, std::string_view action,
                       std::string_view position);

// Disconnects the unit and keeps its file; nothing happens for a unit that is
// not connected. A failed close ends the run with error 28.
void UNIT_CLOSE(std::int32_t unit);

// Closes every connected unit, ignoring failures: the last act of a failing run.
void close_every_unit_quietly();

// Closes every connected unit as UNIT_CLOSE does: the end of a normal run.
void close_every_unit();

// Hands one complete record (its bytes, CR LF included) to the unit's system
// handle in one write. A failure ends the run with error 38 (or 47).
void write_record(TEXT_UNIT& unit, std::string_view record);

}  // namespace textio
