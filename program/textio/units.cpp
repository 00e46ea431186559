#include "textio/units.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "os/error_numbers.h"
#include "os/files.h"
#include "os/run_end.h"
#include "os/standard_streams.h"
#include "textio/error_texts.h"
#include "textio/fatal_report.h"

namespace textio {

namespace {

// The connected units, by number. Node-based, so a unit handed out by
// reference stays where it is while others connect.
std::map<std::int32_t, TEXT_UNIT>& connected_units() {
  static std::map<std::int32_t, TEXT_UNIT> units;
  return units;
}

constexpr std::size_t kMaxFileNameBytes = 256;

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool keyword_is(std::string_view value, std::string_view keyword) {
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  return std::equal(value.begin(), value.end(), keyword.begin(), keyword.end(),
                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

TEXT_UNIT console_unit(std::int32_t number) {
  TEXT_UNIT unit;
  unit.number = number;
  if (number == kConsoleInputUnit) {
    unit.fd = os::kStandardInput;
    unit.name = "CONIN$";
    unit.can_read = true;
  } else {
    unit.fd = os::kStandardOutput;
    unit.name = "CONOUT$";
    unit.can_write = true;
  }
  return unit;
}

// A unit written to without having been opened goes to "zuhl.<n>", opened for
// reading and writing, or for reading only when writing is refused. It holds
// the same write lock as the results file: a second run falling back in the
// same folder is refused (error 30) instead of writing over this run's rows.
TEXT_UNIT fallback_file_unit(std::int32_t number) {
  TEXT_UNIT unit;
  unit.number = number;
  const std::string name = "zuhl." + std::to_string(number);
  unit.name = os::full_path(name);
  os::OpenResult opened = os::open_locked_read_write_create(name);
  if (opened.fd < 0 && os::is_access_denied(opened.error)) {
    opened = os::open_read_only(name);
    unit.read_only_fallback = opened.fd >= 0;
  }
  if (opened.fd < 0) {
    std::int32_t failure = os::open_failure_number(opened.error);
    if (failure == kOpenFailure) unit.last_system_error = opened.error;
    FATAL_REPORT(failure, &unit);
  }
  unit.fd = opened.fd;
  unit.can_read = true;
  unit.can_write = !unit.read_only_fallback;
  unit.cut_after_first_record = true;
  return unit;
}

bool is_console(std::int32_t number) { return number == kConsoleOutputUnit || number == kConsoleInputUnit; }

}  // namespace

TEXT_UNIT& connected_unit(std::int32_t number) {
  auto& units = connected_units();
  auto found = units.find(number);
  if (found != units.end()) return found->second;
  TEXT_UNIT unit = is_console(number) ? console_unit(number) : fallback_file_unit(number);
  return units.emplace(number, std::move(unit)).first->second;
}

std::int32_t UNIT_OPEN(std::int32_t unit, std::string_view file, std::string_view status, std::string_view action,
                       std::string_view position) {
  (void)action;    // the program only ever writes its results file
  (void)position;  // a fresh connection always starts at the beginning
  std::string_view name = trim_blanks(file.substr(0, std::min(file.size(), kMaxFileNameBytes)));
  if (name.empty()) return kFileNameError;
  std::string path = os::full_path(name);

  // The lock comes before the truncation, so a second copy of the program
  // running in the same folder is refused without emptying the first one's rows.
  os::OpenResult opened = os::open_locked_for_writing(std::string(name));
  if (opened.fd < 0) return os::open_failure_number(opened.error);
  if (keyword_is(status, "REPLACE") && os::truncate_to_zero(opened.fd) != 0) {
    os::close_file(opened.fd);
    return kWriteError;
  }
  TEXT_UNIT connected;
  connected.number = unit;
  connected.fd = opened.fd;
  connected.name = std::move(path);
  connected.can_write = true;
  connected.cut_after_first_record = true;
  connected_units()[unit] = std::move(connected);
  return 0;
}

void UNIT_CLOSE(std::int32_t number) {
  auto& units = connected_units();
  auto found = units.find(number);
  if (found == units.end()) return;
  TEXT_UNIT unit = std::move(found->second);
  units.erase(found);
  if (is_console(number)) return;  // the standard streams stay open for the process
  int error = os::close_file(unit.fd);
  if (error != 0) {
    unit.last_system_error = error;
    FATAL_REPORT(kCloseError, &unit);
  }
}

void close_every_unit() {
  while (!connected_units().empty()) UNIT_CLOSE(connected_units().begin()->first);
}

void close_every_unit_quietly() {
  auto& units = connected_units();
  for (auto& [number, unit] : units) {
    if (!is_console(number)) os::close_file(unit.fd);
  }
  units.clear();
}

void write_record(TEXT_UNIT& unit, std::string_view record) {
  if (unit.read_only_fallback) FATAL_REPORT(kWriteToReadOnly, &unit);
  // A disk file that fills up in the middle of a record is cut back to where
  // the record began, so the rows written before stay whole and nothing torn
  // follows them. The console's stream is not the program's to cut.
  const std::int64_t record_start = is_console(unit.number) ? -1 : os::file_position(unit.fd);
  int error = os::write_all(unit.fd, record.data(), record.size());
  if (error != 0 && record_start >= 0) os::truncate_to_length(unit.fd, record_start);
  if (error == 0 && unit.cut_after_first_record) {
    unit.cut_after_first_record = false;
    error = os::truncate_at_position(unit.fd);
  }
  if (error != 0) {
    unit.last_system_error = error;
    FATAL_REPORT(kWriteError, &unit);
  }
}

}  // namespace textio
