// How a run ends when something fails: the report on the standard error
// stream, every unit closed so the rows written so far stay on disk, and the
// exit status.
//
// Exit statuses are 32-bit codes (a severe error N ends with 0xC0000000 + N).
// Linux shows a process only the low 8 bits, so 0xC0000018 is seen as 24.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace os {

// The text layer registers how to close every connected unit; a failing run
// calls it after its report and before it exits.
using UnitCloser = void (*)();
void set_unit_closer(UnitCloser closer);

// Writes `report` to the standard error stream, closes every unit, and ends
// the process with `status`.
[[noreturn]] void end_run(std::uint32_t status, std::string_view report);

// For a harness that runs the whole program inside its own process (the
// fuzzer of the whole program): once every unit is closed, end_run hands the
// status and the report to `ender` instead of writing the report and ending
// the process. `ender` must not return; it throws back to the harness. The
// program never installs one; nullptr restores the normal end.
using RunEnder = void (*)(std::uint32_t status, std::string_view report);
void set_run_ender_for_testing(RunEnder ender);

// For a thread that runs work on behalf of another and may not end the run
// itself (a worker of the parallel sweep): while set on the calling thread,
// end_run on that thread hands the status and the report to `ender` before
// anything is written or closed. `ender` must not return; it throws back to
// the thread's own loop, which passes the end on to the thread that decides
// when the run ends. nullptr restores the normal end on this thread.
void set_run_ender_for_this_thread(RunEnder ender);

// The severe run-time error report: an optional "dorvan: <system text>" line
// when `os_error` is not 0, the line "dorvan: severe (<number>): <text>", the
// traceback, then end_run with 0xC0000000 + number.
[[noreturn]] void severe_error(std::int32_t number, std::string_view text, int os_error);

// The operating system's own text for an errno value.
std::string system_error_text(int errno_value);

// The traceback part of a report (header and one line per frame).
std::string traceback(int skip);

}  // namespace os
