// Arbitrary bytes as the whole standard input of the program, run in this
// process: the dialogue, the sweep and the rows, from the first question to
// the normal end or a severe report.
//
// The run ends normally (status 0) or through the end of the run in the OS
// layer, which this harness takes over: the status and the report come back
// here as an exception once every unit is closed. The status must be one the
// program can end with for bad input (24, 59, 64, 22 or 41 on the console
// input) or one of the elementary functions' (3, or 696 for a zero raised to a
// negative power); the report must be that error's, naming the unit.
//
// What the console shows and what "data.txt" holds must agree: the file holds
// exactly the rows, byte for byte as the console shows them after the last
// question, and nothing when the dialogue did not end.
//
// The searches are what costs time, so an input is let through only when its
// answers, read by the same read core the dialogue uses, ask for few of them:
// at most 3 phases, at most 3 temperatures, at most 6 searches in all. The
// time of day is fixed, so every run draws the same restart points.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "driver/driver_state.h"
#include "driver/phase_diagram.h"
#include "driver/prompts.h"
#include "driver/sweep.h"
#include "numeric/seconds_since_midnight.h"
#include "os/run_end.h"
#include "textio/error_texts.h"
#include "textio/input_lines.h"
#include "textio/list_read.h"
#include "textio/number_fields.h"
#include "textio/units.h"

namespace {

constexpr std::int32_t kMostPhases = 3;
constexpr std::int32_t kMostTemperatures = 3;
constexpr std::int64_t kMostSearches = 6;

constexpr std::uint32_t kSevere = 0xC0000000u;
constexpr std::uint32_t kMathError = 3;
constexpr std::uint32_t kZeroToNegativePower = kSevere + 696;

struct RunEnded {
  std::uint32_t status;
  std::string report;
};

void end_by_throwing(std::uint32_t status, std::string_view report) { throw RunEnded{status, std::string(report)}; }

os::TimeOfDay fixed_noon() { return {12, 0, 0, 0}; }

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "whole_program fuzzer: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// The answers as the dialogue will read them: the same read operations in the
// same order, from the same starting values. nullopt when the dialogue ends
// on the input before the temperature range is known (the run is short then).
struct Answers {
  std::int32_t phases;
  std::int32_t temperatures;
  std::int32_t first_temperature;
};

std::optional<Answers> read_answers(const std::uint8_t* data, std::size_t size) {
  textio::TEXT_UNIT unit;
  unit.read_ahead.assign(reinterpret_cast<const char*>(data), size);
  unit.input_exhausted = true;
  auto read = [&unit](std::span<const textio::ReadItem> items) {
    textio::UnitLineSource lines(unit);
    return textio::read_list(lines, items).error == 0;
  };
  driver::DriverState state;
  const textio::ReadItem count[] = {&state.NPHASE};
  if (!read(count)) return std::nullopt;
  if (state.NPHASE > kMostPhases) return Answers{state.NPHASE, 0, 0};
  float a = 0.0f;
  float b = 0.0f;
  const textio::ReadItem pair[] = {&a, &b};
  // Two pairs of pure energies and three of interaction parameters a phase;
  // no phase below 1.
  for (std::int32_t k = 0; k < 5 * std::max(state.NPHASE, 0); ++k) {
    if (!read(pair)) return std::nullopt;
  }
  const textio::ReadItem range[] = {&state.TLOW, &state.THIGH};
  if (!read(range)) return std::nullopt;
  return Answers{state.NPHASE, driver::temperature_count(state.TLOW, state.THIGH), state.TLOW};
}

bool too_long_to_run(const std::optional<Answers>& answers) {
  if (!answers) return false;
  if (answers->phases > kMostPhases) return true;
  const std::int64_t phases = answers->phases > 0 ? answers->phases : 0;
  const std::int64_t temperatures = answers->temperatures > 0 ? answers->temperatures : 0;
  return temperatures > kMostTemperatures || phases * (phases - 1) * temperatures > kMostSearches;
}

std::string contents_of(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t got = 0;
  lseek(fd, 0, SEEK_SET);
  while ((got = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

std::string file_contents(const char* name) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<" + std::string(name) + " missing>";
  std::string bytes = contents_of(fd);
  close(fd);
  return bytes;
}

// The report of a severe error ended on the console input: no system text
// (the input is a file in memory), the report line, then the traceback.
void check_report(std::uint32_t status, const std::string& report) {
  if (status == kMathError) {
    if (report != "\nrun-time error M6202: MATH\n- log: SING error\n" &&
        report != "\nrun-time error M6201: MATH\n- log: DOMAIN error\n") {
      fail("status 3 without the logarithm's report", report);
    }
    return;
  }
  if (status == kZeroToNegativePower) {
    if (report.rfind("dorvan: severe (696): Real zero raised to negative power\nImage", 0) != 0) {
      fail("status 696 without its report", report);
    }
    return;
  }
  const auto number = static_cast<std::int32_t>(status - kSevere);
  switch (number) {
    case textio::kInputRecordTooLong:
    case textio::kEndOfFile:
    case textio::kSyntaxError:
    case textio::kConversionError:
      break;
    case textio::kInsufficientMemory:
      if (report.rfind("dorvan: severe (41): insufficient virtual memory\nImage", 0) != 0) {
        fail("error 41 without its report", report);
      }
      return;
    default:
      fail(("the run ended with status " + std::to_string(status)).c_str(), report);
  }
  std::string line = "dorvan: severe (" + std::to_string(number) + "): ";
  std::string text(textio::error_text(number));
  text.replace(text.find("%d"), 2, "-4");
  text.replace(text.find("%s"), 2, "CONIN$");
  if (report.rfind(line + text + "\nImage", 0) != 0) fail("a console input error without its report", report);
}

// The console shows the questions and then the rows; the file holds the rows.
void check_files(const std::string& console, const std::string& results) {
  const std::string last_question = " " + std::string(driver::kCp949Prompts.temperature_range) + "\r\n";
  const std::size_t asked = console.find(last_question);
  const std::string rows = asked == std::string::npos ? "" : console.substr(asked + last_question.size());
  if (results != rows) {
    fail("data.txt differs from the rows the console shows", "console:\n" + console + "\ndata.txt:\n" + results);
  }
  std::size_t start = 0;
  while (start < rows.size()) {
    const std::size_t end = rows.find("\r\n", start);
    if (end == std::string::npos) fail("a row without its line end", rows);
    const std::size_t length = end - start;
    if (length == 0 || length > textio::kLineWidth || length % 15 != 0) fail("a row line not whole fields", rows);
    start = end + 2;
  }
}

// The folder every run works in: the program writes "data.txt" there. The
// fuzzer's own working folder is left for its corpus and artifact paths.
int work_folder = -1;
char work_folder_path[] = "/tmp/phasediagram-fuzz-XXXXXX";

void remove_work_folder() {
  unlinkat(work_folder, "data.txt", 0);
  rmdir(work_folder_path);
}

int memory_file(const char* name) {
  int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) fail("memfd_create failed", std::to_string(errno));
  return fd;
}

// A run that ended normally wrote one row for each temperature of the range
// the answers give, in order: a record that opens with the next temperature's
// field starts the next row, any other continues the row before.
void check_rows_follow_the_range(const Answers& answers, const std::string& results) {
  const std::int32_t expected = answers.temperatures > 0 ? answers.temperatures : 0;
  std::int32_t rows = 0;
  for (std::size_t start = 0; start < results.size(); start = results.find("\r\n", start) + 2) {
    // The temperatures follow one another in 32-bit arithmetic, wrapping.
    const auto temperature = static_cast<std::int32_t>(static_cast<std::uint32_t>(answers.first_temperature) +
                                                       static_cast<std::uint32_t>(rows));
    const auto field = textio::real_field(static_cast<float>(temperature));
    if (rows < expected && results.compare(start, field.size(), field.data(), field.size()) == 0) ++rows;
  }
  if (rows != expected) {
    const std::string what =
        "a normal run wrote " + std::to_string(rows) + " rows for " + std::to_string(expected) + " temperatures";
    fail(what.c_str(), results);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (mkdtemp(work_folder_path) == nullptr) fail("no working folder", work_folder_path);
  work_folder = open(work_folder_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (work_folder < 0) fail("no working folder", work_folder_path);
  std::atexit(remove_work_folder);
  os::set_run_ender_for_testing(end_by_throwing);
  numeric::replace_time_source(fixed_noon);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<Answers> answers = read_answers(data, size);
  if (too_long_to_run(answers)) return -1;

  const int input = memory_file("stdin");
  if (write(input, data, size) != static_cast<ssize_t>(size)) fail("cannot fill standard input", "");
  lseek(input, 0, SEEK_SET);
  const int output = memory_file("stdout");
  const int saved_input = dup(0);
  const int saved_output = dup(1);
  const int saved_folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  dup2(input, 0);
  dup2(output, 1);
  if (fchdir(work_folder) != 0) fail("cannot enter the working folder", "");

  std::uint32_t status = 0;
  std::string report;
  try {
    driver::run_phase_diagram();
  } catch (const RunEnded& ended) {
    status = ended.status;
    report = ended.report;
  }

  const std::string results = file_contents("data.txt");
  if (fchdir(saved_folder) != 0) fail("cannot return to the fuzzer's folder", "");
  dup2(saved_input, 0);
  dup2(saved_output, 1);
  for (int fd : {saved_folder, saved_input, saved_output, input}) close(fd);
  if (status != 0) check_report(status, report);
  check_files(contents_of(output), results);
  if (status == 0) {
    if (!answers) fail("a normal end although the answers end early", results);
    check_rows_follow_the_range(*answers, results);
  }
  close(output);
  return 0;
}
