/*
 * Holds the hooks that end_run reads and builds the severe error report. end_run takes fixed
 * steps: the per-thread ender before anything is written, the report on standard error unless a
 * test ender is set, the unit closer, the test ender, then _Exit, which runs no atexit handlers or
 * static destructors.
 */
#include "os/run_end.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/stack_walk.h"
#include "os/standard_streams.h"

namespace os {

namespace {

UnitCloser registered_closer = nullptr;
RunEnder run_ender_for_testing = nullptr;
thread_local RunEnder run_ender_for_this_thread = nullptr;

std::string field_or_unknown(const std::string& value) { return value.empty() ? "Unknown" : value; }

}  // namespace

void set_unit_closer(UnitCloser closer) { registered_closer = closer; }

void set_run_ender_for_testing(RunEnder ender) { run_ender_for_testing = ender; }

void set_run_ender_for_this_thread(RunEnder ender) { run_ender_for_this_thread = ender; }

void end_run(std::uint32_t status, std::string_view report) {
  if (run_ender_for_this_thread != nullptr) run_ender_for_this_thread(status, report);
  if (run_ender_for_testing == nullptr) write_all(kStandardError, report.data(), report.size());
  if (registered_closer != nullptr) registered_closer();
  if (run_ender_for_testing != nullptr) run_ender_for_testing(status, report);
  std::_Exit(static_cast<int>(status));
}

std::string system_error_text(int errno_value) { return std::strerror(errno_value); }

std::string traceback(int skip) {
  char line[256];
  std::snprintf(line, sizeof line, "%-19s%-10s%-19s%-12s%-19s\n", "Image", "PC", "Routine", "Line", "Source");
  std::string text = line;
  // Passing skip + 1 also drops traceback's own frame, so severe_error's traceback(1) lists frames
  // from its caller outward.
  for (const Frame& frame : walk_stack(skip + 1)) {
    std::snprintf(line, sizeof line, "%-17.17s  %08X  %-17.17s  %10s  %s\n", field_or_unknown(frame.image).c_str(),
                  frame.pc, field_or_unknown(frame.routine).c_str(), "Unknown", "Unknown");
    text += line;
  }
  return text;
}

void severe_error(std::int32_t number, std::string_view text, int os_error) {
  std::string report;
  if (os_error != 0) report += "dorvan: " + system_error_text(os_error) + "\n";
  report += "dorvan: severe (" + std::to_string(number) + "): ";
  report += text;
  report += "\n";
  report += traceback(1);
  // The error number goes in the low bits: error 696 ends with status 0xC00002B8.
  end_run(0xC0000000u + static_cast<std::uint32_t>(number), report);
}

}  // namespace os
