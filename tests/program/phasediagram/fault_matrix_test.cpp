// Faults around the rows: standard input ending inside each kind of read, the
// console breaking or filling up at a row, the results file filling up inside
// a row or held by a second copy, the fallback file read-only, the run killed
// mid-sweep. Each case checks the report, the exit status and exactly what
// "data.txt" and "zuhl.20" hold afterwards. (A read-only or folder "data.txt"
// sending the rows to "zuhl.20" is in sweep_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using e2e::InputKind;
using e2e::OutputKind;
namespace fs = std::filesystem;

// The two-phase lens of examples/ideal-lens.txt with the range `range`: a row
// is the temperature, then two compositions from 1001 to 1199 and nothing
// outside. A row is always one record.
std::string lens_answers(const std::string& range) { return e2e::example_with_range("ideal-lens.txt", range); }

const std::string kAllQuestions = e2e::prompts_for(2);

// What the console showed after the questions: the rows.
std::string console_rows(const std::string& out) {
  EXPECT_EQ(kAllQuestions, out.substr(0, kAllQuestions.size()));
  return out.size() < kAllQuestions.size() ? "" : out.substr(kAllQuestions.size());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));  // a torn last line, without its end
      break;
    }
    lines.push_back(text.substr(start, end + 2 - start));
    start = end + 2;
  }
  return lines;
}

// The temperature field every row of the lens opens with.
std::string temperature_field(int t) { return "   " + std::to_string(t) + ".000    "; }

// Rows are whole (15-byte fields and CR LF), one per temperature from `first`
// on, in order: nothing lost, torn or interleaved.
void expect_whole_rows_from(int first, const std::string& rows, std::size_t count) {
  const std::vector<std::string> lines = lines_of(rows);
  ASSERT_EQ(count, lines.size()) << rows;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(lines[k]);
    ASSERT_GE(lines[k].size(), 17u);
    EXPECT_EQ(0u, (lines[k].size() - 2) % 15);
    EXPECT_EQ("\r\n", lines[k].substr(lines[k].size() - 2));
    EXPECT_EQ(temperature_field(first + static_cast<int>(k)), lines[k].substr(0, 15));
  }
}

std::string eof_report(const std::string& system_text = "") {
  return system_text + "dorvan: severe (24): end-of-file during read, unit -4, file CONIN$\n";
}

TEST(FaultMatrix, InputEndingInsideEachKindOfReadIsError24WithNoRows) {
  const std::string full = lens_answers("1099 1101");
  const std::string before_range = full.substr(0, full.rfind("1099"));
  struct Case {
    const char* name;
    std::string input;
    InputKind kind;
    std::size_t questions_shown;  // bytes of the questions on the console
    std::string report;
  };
  const std::size_t first_question = 29;
  const std::size_t through_first_pure_a = first_question + 55;
  const Case cases[] = {
      {"one integer: only blank lines", "\n \t\n\n", InputKind::RegularFile, first_question, eof_report()},
      {"two reals: one value, then a comma", "2\n-10000,", InputKind::RegularFile, through_first_pure_a, eof_report()},
      {"two reals: the last interaction pair", before_range.substr(0, before_range.size() - 4) + "0\n",
       InputKind::RegularFile, kAllQuestions.size() - 25, eof_report()},
      {"two integers: the first only", before_range + "1099\n", InputKind::RegularFile, kAllQuestions.size(),
       eof_report()},
      {"two integers: the first only, from a pipe", before_range + "1099,", InputKind::Pipe, kAllQuestions.size(),
       eof_report("dorvan: Broken pipe\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RunOptions options;
    options.input = c.kind;
    e2e::ProgramRun run = e2e::run_program(c.input, options);
    EXPECT_EQ(c.report, e2e::split_report(run.err).before_traceback);
    EXPECT_EQ(24, run.status);
    EXPECT_EQ(kAllQuestions.substr(0, c.questions_shown), run.out);
    EXPECT_EQ("", run.data_txt.value_or("<missing>"));
    EXPECT_FALSE(run.zuhl_20.has_value());
  }
}

TEST(FaultMatrix, ConsoleBreakingAtTheFirstRowLeavesTheResultsFileEmpty) {
  // The console gets each row before the file does.
  e2e::RunningProgram program;
  const std::string answers = lens_answers("1099 1101");
  const std::size_t range_at = answers.rfind("1099");
  program.send(answers.substr(0, range_at));
  program.wait_for_output(kAllQuestions);
  program.close_output();
  program.send(answers.substr(range_at));
  e2e::ProgramRun run = program.finish();
  e2e::SplitReport report = e2e::split_report(run.err);
  EXPECT_EQ("dorvan: Broken pipe\ndorvan: severe (38): error during write, unit -1, file CONOUT$\n",
            report.before_traceback);
  EXPECT_TRUE(report.traceback_well_formed) << run.err;
  EXPECT_EQ(38, run.status);
  EXPECT_EQ("", run.data_txt.value_or("<missing>"));
  EXPECT_FALSE(run.zuhl_20.has_value());
}

TEST(FaultMatrix, ConsoleFullAtTheThirdRowKeepsTheTwoRowsBefore) {
  // The console file may grow by the questions and two rows of the lens, one
  // value pair each.
  const std::size_t row_bytes = 15 * 3 + 2;
  e2e::RunOptions options;
  options.file_size_limit = static_cast<off_t>(kAllQuestions.size() + 2 * row_bytes);
  e2e::ProgramRun run = e2e::run_program(lens_answers("1099 1101"), options);
  e2e::SplitReport report = e2e::split_report(run.err);
  EXPECT_EQ("dorvan: File too large\ndorvan: severe (38): error during write, unit -1, file CONOUT$\n",
            report.before_traceback);
  EXPECT_TRUE(report.traceback_well_formed) << run.err;
  EXPECT_EQ(38, run.status);
  const std::string rows = console_rows(run.out);
  expect_whole_rows_from(1099, rows, 2);
  EXPECT_EQ(rows, run.data_txt.value_or("<missing>"));
}

TEST(FaultMatrix, AResultsFileFullInsideARowKeepsOnlyTheWholeRowsBefore) {
  // The console is a pipe, so only the file meets the limit, 10 bytes into the
  // third row.
  const std::size_t row_bytes = 15 * 3 + 2;
  e2e::RunOptions options;
  options.file_size_limit = static_cast<off_t>(2 * row_bytes + 10);
  e2e::RunningProgram program(options);
  program.send(lens_answers("1099 1101"));
  e2e::ProgramRun run = program.finish();
  e2e::SplitReport report = e2e::split_report(run.err);
  const std::string data_path = (fs::canonical(run.folder) / "data.txt").string();
  EXPECT_EQ("dorvan: File too large\ndorvan: severe (38): error during write, unit 20, file " + data_path + "\n",
            report.before_traceback);
  EXPECT_TRUE(report.traceback_well_formed) << run.err;
  EXPECT_EQ(38, run.status);
  const std::string rows = console_rows(run.out);
  expect_whole_rows_from(1099, rows, 3);
  EXPECT_EQ(rows.substr(0, 2 * row_bytes), run.data_txt.value_or("<missing>"));
}

TEST(FaultMatrix, AReadOnlyFallbackFileIsError47AtTheFirstRow) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;
  };
  const Case cases[] = {
      {"both files read-only",
       [](const fs::path& folder) {
         for (const char* name : {"data.txt", "zuhl.20"}) {
           e2e::write_file(folder / name, std::string("older ") + name + "\r\n");
           e2e::make_read_only(folder / name);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RunOptions options;
    options.prepare = c.prepare;
    options.unprivileged = true;
    e2e::ProgramRun run = e2e::run_program(lens_answers("1099 1101"), options);
    e2e::SplitReport report = e2e::split_report(run.err);
    const std::string zuhl_path = (fs::canonical(run.folder) / "zuhl.20").string();
    EXPECT_EQ("dorvan: severe (47): write to READONLY file, unit 20, file " + zuhl_path + "\n",
              report.before_traceback);
    EXPECT_TRUE(report.traceback_well_formed) << run.err;
    EXPECT_EQ(47, run.status);
    // The console got the first row before the file refused it.
    expect_whole_rows_from(1099, console_rows(run.out), 1);
    EXPECT_EQ("older data.txt\r\n", run.data_txt.value_or("<missing>"));
    EXPECT_EQ("older zuhl.20\r\n", run.zuhl_20.value_or("<missing>"));
  }
}

TEST(FaultMatrix, ASecondCopyInTheSameFolderWritesZuhl20AndNeitherLosesARow) {
  e2e::TempFolder shared;
  e2e::RunOptions options;
  options.folder = shared.path();
  const std::string first_answers = lens_answers("1190 1202");
  const std::string second_answers = lens_answers("1099 1104");
  // The first copy holds "data.txt" from its start; the second starts while
  // it is held, and both sweep at the same time.
  e2e::RunningProgram first(options);
  first.send(first_answers.substr(0, first_answers.rfind("1190")));
  first.wait_for_output(kAllQuestions);
  e2e::RunningProgram second(options);
  second.send(second_answers.substr(0, second_answers.rfind("1099")));
  second.wait_for_output(kAllQuestions);
  first.send("1190 1202\n");
  second.send("1099 1104\n");
  e2e::ProgramRun first_run = first.finish();
  e2e::ProgramRun second_run = second.finish();

  EXPECT_EQ("", first_run.err);
  EXPECT_EQ(0, first_run.status);
  EXPECT_EQ("", second_run.err);
  EXPECT_EQ(0, second_run.status);
  const std::string first_rows = console_rows(first_run.out);
  const std::string second_rows = console_rows(second_run.out);
  expect_whole_rows_from(1190, first_rows, 13);
  expect_whole_rows_from(1099, second_rows, 6);
  // Both read once both have ended.
  EXPECT_EQ(first_rows, second_run.data_txt.value_or("<missing>"));
  EXPECT_EQ(second_rows, second_run.zuhl_20.value_or("<missing>"));
}

TEST(FaultMatrix, ARunKilledMidSweepLeavesOnlyWholeRows) {
  e2e::RunningProgram program;
  // Hundreds of thousands of temperatures: the run is killed long before the end.
  program.send(lens_answers("1001 900000"));
  program.close_input();
  const auto question_lines = static_cast<int>(std::count(kAllQuestions.begin(), kAllQuestions.end(), '\n'));
  program.wait_for_output("\r\n", question_lines + 150);
  program.kill(SIGKILL);
  e2e::ProgramRun run = program.finish();
  EXPECT_EQ(-1, run.status);
  EXPECT_EQ("", run.err);
  const std::string results = run.data_txt.value_or("<missing>");
  const std::vector<std::string> rows = lines_of(results);
  ASSERT_GE(rows.size(), 149u);
  expect_whole_rows_from(1001, results, rows.size());
  // Row by row what the console showed: the console gets each row first.
  EXPECT_EQ(results, console_rows(run.out).substr(0, results.size()));
}

}  // namespace
