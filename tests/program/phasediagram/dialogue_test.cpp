// The dialogue end to end: the exact questions, the results file created
// before the first one, and every way the console can fail.
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using e2e::InputKind;
using e2e::OutputKind;

// Answers for n phases, ending with an empty temperature range (no rows).
std::string answers_for(int phases) {
  std::string text = std::to_string(phases) + "\n";
  for (int k = 0; k < 5 * phases; ++k) text += "0 0\n";
  return text + "2 1\n";
}

TEST(Dialogue, AsksEveryQuestionInOrderForZeroToThreePhases) {
  for (int phases : {0, 1, 2, 3}) {
    SCOPED_TRACE(phases);
    e2e::ProgramRun run = e2e::run_program(answers_for(phases));
    EXPECT_EQ(e2e::prompts_for(phases), run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.data_txt.value_or("<missing>"));
    EXPECT_FALSE(run.zuhl_20.has_value());
  }
}

TEST(Dialogue, NegativePhaseCountAsksOnlyForTheTemperatures) {
  e2e::ProgramRun run = e2e::run_program("-3\n2 1\n");
  EXPECT_EQ(e2e::prompts_for(0), run.out);
  EXPECT_EQ(0, run.status);
}

TEST(Dialogue, EmptiesAnOlderResultsFileBeforeTheFirstQuestion) {
  e2e::RunOptions options;
  options.prepare = [](const std::filesystem::path& folder) {
    e2e::write_file(folder / "data.txt", std::string(5000, 'x') + "\r\n");
  };
  e2e::ProgramRun run = e2e::run_program("", options);  // abandoned at once
  EXPECT_EQ("", run.data_txt.value_or("<missing>"));
  EXPECT_EQ(24, run.status);
}

struct FailureCase {
  const char* name;
  std::string input;
  InputKind input_kind;
  OutputKind output_kind;
  std::string console;  // what standard output shows (when captured)
  std::string report;   // standard error up to the traceback
  int status;
};

TEST(Dialogue, EveryConsoleFailureEndsWithItsSevereReport) {
  const std::string first = e2e::prompts_for(0).substr(0, 29);
  const std::string eof = "dorvan: severe (24): end-of-file during read, unit -4, file CONIN$\n";
  const FailureCase cases[] = {
      {"end of input from a file", "", InputKind::RegularFile, OutputKind::Captured, first, eof, 24},
      {"end of input from a pipe carries the system text", "", InputKind::Pipe, OutputKind::Captured, first,
       "dorvan: Broken pipe\n" + eof, 24},
      {"end of input in the middle of a coefficient pair", "1\n5\n", InputKind::RegularFile, OutputKind::Captured,
       first + e2e::prompts_for(1).substr(29, 53 + 2), eof, 24},
      {"end-of-input line", "\x1A\n", InputKind::RegularFile, OutputKind::Captured, first, eof, 24},
      {"malformed number of phases", "abc\n", InputKind::RegularFile, OutputKind::Captured, first,
       "dorvan: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\n", 59},
      {"number of phases out of range", "99999999999\n", InputKind::RegularFile, OutputKind::Captured, first,
       "dorvan: severe (64): input conversion error, unit -4, file CONIN$\n", 64},
      {"tables too large for memory", "2147483647\n", InputKind::RegularFile, OutputKind::Captured, first,
       "dorvan: severe (41): insufficient virtual memory\n", 41},
      {"standard input is a folder", "", InputKind::Folder, OutputKind::Captured, first,
       "dorvan: Is a directory\ndorvan: severe (39): error during read, unit -4, file CONIN$\n", 39},
      {"standard input closed", "", InputKind::Closed, OutputKind::Captured, first,
       "dorvan: Bad file descriptor\ndorvan: severe (39): error during read, unit -4, file CONIN$\n", 39},
      {"console output full", "2\n", InputKind::RegularFile, OutputKind::DeviceFull, "",
       "dorvan: No space left on device\ndorvan: severe (38): error during write, unit -1, file CONOUT$\n", 38},
      {"console output closed", "2\n", InputKind::RegularFile, OutputKind::Closed, "",
       "dorvan: Bad file descriptor\ndorvan: severe (38): error during write, unit -1, file CONOUT$\n", 38},
      {"console output a broken pipe", "2\n", InputKind::RegularFile, OutputKind::BrokenPipe, "",
       "dorvan: Broken pipe\ndorvan: severe (38): error during write, unit -1, file CONOUT$\n", 38},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RunOptions options;
    options.input = c.input_kind;
    options.output = c.output_kind;
    e2e::ProgramRun run = e2e::run_program(c.input, options);
    e2e::SplitReport report = e2e::split_report(run.err);
    EXPECT_EQ(c.report, report.before_traceback);
    EXPECT_TRUE(report.traceback_well_formed) << run.err;
    EXPECT_EQ(c.status, run.status);
    if (c.output_kind == OutputKind::Captured) {
      EXPECT_EQ(c.console, run.out);
    }
    EXPECT_EQ("", run.data_txt.value_or("<missing>"));
  }
}

TEST(Dialogue, AnUnwritableResultsFileIsNotReportedAndTheDialogueGoesOn) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
  };
  const Case cases[] = {
      {"a folder named data.txt",
       [](const std::filesystem::path& f) { std::filesystem::create_directory(f / "data.txt"); }},
      {"a read-only data.txt",
       [](const std::filesystem::path& f) {
         e2e::write_file(f / "data.txt", "older rows\r\n");
         e2e::make_read_only(f / "data.txt");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RunOptions options;
    options.prepare = c.prepare;
    options.unprivileged = true;
    e2e::ProgramRun run = e2e::run_program(answers_for(1), options);
    EXPECT_EQ(e2e::prompts_for(1), run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    EXPECT_FALSE(run.zuhl_20.has_value()) << "no row was written, so no fallback file either";
  }
}

}  // namespace
