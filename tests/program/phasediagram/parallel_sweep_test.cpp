// Searches side by side: the same bytes for every thread count (on the
// shipped examples and on random systems, with a fixed seed), the same rows,
// report and status when a write fails mid-run, sub-ranges that join into the
// whole range, a range of two billion temperatures that writes at once, and
// a run ended by a signal that leaves only whole rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kThreadCounts = {"1", "2", "3", "8"};

// A system of `phases` phases with random pure energies and interaction
// parameters (whole numbers, so the answers read back exactly), swept over
// `temperatures` temperatures somewhere between 600 and 1400 K.
std::string random_system(std::mt19937& random, int phases, int temperatures) {
  auto pick = [&](int low, int high) {
    return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
  };
  std::string answers = std::to_string(phases) + "\n";
  for (int p = 0; p < phases; ++p) {
    for (int pure = 0; pure < 2; ++pure)
      answers += std::to_string(pick(-15000, 5000)) + " " + std::to_string(pick(-10, 10)) + "\n";
  }
  for (int p = 0; p < phases; ++p) {
    for (int m = 0; m < 3; ++m)
      answers += std::to_string(pick(-30000, 30000)) + " " + std::to_string(pick(-10, 10)) + "\n";
  }
  const int first = pick(600, 1400);
  return answers + std::to_string(first) + " " + std::to_string(first + temperatures - 1) + "\n";
}

e2e::RunOptions with_arguments(std::vector<std::string> arguments) {
  e2e::RunOptions options;
  options.arguments = std::move(arguments);
  return options;
}

// The report before its traceback, with the run's own folder written <folder>.
std::string report_of(const e2e::ProgramRun& run) {
  std::string report = e2e::split_report(run.err).before_traceback;
  const std::string folder = run.folder.string();
  for (std::size_t at = report.find(folder); at != std::string::npos; at = report.find(folder))
    report.replace(at, folder.size(), "<folder>");
  return report;
}

// Runs `answers` once for each thread count and expects every run to leave
// what the run with one thread left.
void expect_same_run_for_every_thread_count(const std::string& answers, e2e::RunOptions options = {}) {
  const std::vector<std::string> arguments = options.arguments;
  std::optional<e2e::ProgramRun> serial;
  for (const std::string& threads : kThreadCounts) {
    SCOPED_TRACE("--threads " + threads);
    options.arguments = arguments;
    options.arguments.insert(options.arguments.end(), {"--seed", "43200", "--threads", threads});
    e2e::ProgramRun run = e2e::run_program(answers, options);
    if (!serial) {
      serial = run;
      continue;
    }
    EXPECT_EQ(serial->status, run.status);
    EXPECT_EQ(report_of(*serial), report_of(run));
    EXPECT_EQ(serial->out, run.out);
    EXPECT_EQ(serial->data_txt, run.data_txt);
  }
}

TEST(ParallelSweep, ShippedExamplesGiveTheSameBytesForEveryThreadCount) {
  struct Case {
    const char* example;
    const char* range;  // around where the diagram changes
  };
  const Case cases[] = {
      {"ideal-lens.txt", "995 1004"},
      {"cu-ni-lens.txt", "1353 1362"},
      {"pb-sn-eutectic.txt", "450 459"},
      {"ag-pt-peritectic.txt", "1448 1457"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    expect_same_run_for_every_thread_count(e2e::example_with_range(c.example, c.range));
  }
}

TEST(ParallelSweep, RandomSystemsGiveTheSameBytesForEveryThreadCount) {
  std::mt19937 random(20261213);
  for (int phases : {3, 4, 4}) {
    const std::string answers = random_system(random, phases, 4);
    SCOPED_TRACE(answers);
    expect_same_run_for_every_thread_count(answers);
  }
}

TEST(ParallelSweep, AWriteFailureMidRunLeavesExactlyTheRowsOfTheSerialRun) {
  const std::string answers = e2e::example_with_range("ideal-lens.txt", "1099 1120");
  const std::size_t row_bytes = 15 * 3 + 2;
  const std::size_t question_bytes = e2e::prompts_for(2).size();
  struct Case {
    const char* name;
    e2e::OutputKind console;
    off_t file_size_limit;
  };
  const Case cases[] = {
      {"console on /dev/full", e2e::OutputKind::DeviceFull, 0},
      {"console a closed pipe", e2e::OutputKind::BrokenPipe, 0},
      {"console file full at the fifth row", e2e::OutputKind::Captured,
       static_cast<off_t>(question_bytes + 4 * row_bytes + 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RunOptions options;
    options.output = c.console;
    options.file_size_limit = c.file_size_limit;
    expect_same_run_for_every_thread_count(answers, options);
  }
}

TEST(ParallelSweep, AResultsFileFullInsideARowLeavesExactlyTheBytesOfTheSerialRun) {
  // The console is a pipe, so only "data.txt" meets the limit, inside its
  // sixth row, which it then does not hold at all.
  const std::size_t row_bytes = 15 * 3 + 2;
  std::optional<e2e::ProgramRun> serial;
  for (const std::string& threads : kThreadCounts) {
    SCOPED_TRACE("--threads " + threads);
    e2e::RunOptions options = with_arguments({"--seed", "43200", "--threads", threads});
    options.file_size_limit = static_cast<off_t>(5 * row_bytes + 9);
    e2e::RunningProgram program(options);
    program.send(e2e::example_with_range("ideal-lens.txt", "1099 1120"));
    e2e::ProgramRun run = program.finish();
    EXPECT_EQ(38, run.status);
    EXPECT_EQ(5 * row_bytes, run.data_txt.value_or("").size());
    if (!serial) {
      serial = run;
      continue;
    }
    EXPECT_EQ(report_of(*serial), report_of(run));
    EXPECT_EQ(serial->out, run.out);
    EXPECT_EQ(serial->data_txt, run.data_txt);
  }
}

TEST(ParallelSweep, RunsOverSubRangesJoinIntoTheRunOverTheWholeRange) {
  const e2e::RunOptions options = with_arguments({"--seed", "61"});
  const e2e::ProgramRun whole = e2e::run_program(e2e::example_with_range("pb-sn-eutectic.txt", "446 465"), options);
  const e2e::ProgramRun lower = e2e::run_program(e2e::example_with_range("pb-sn-eutectic.txt", "446 454"), options);
  const e2e::ProgramRun upper = e2e::run_program(e2e::example_with_range("pb-sn-eutectic.txt", "455 465"), options);
  ASSERT_EQ(0, whole.status) << whole.err;
  ASSERT_TRUE(whole.data_txt);
  EXPECT_EQ(*whole.data_txt, lower.data_txt.value_or("<missing>") + upper.data_txt.value_or("<missing>"));
}

TEST(ParallelSweep, TwoBillionTemperaturesWriteAtOnceAndASignalLeavesOnlyWholeRows) {
  const std::string questions = e2e::prompts_for(2);
  const auto question_lines = static_cast<int>(std::count(questions.begin(), questions.end(), '\n'));
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    e2e::RunningProgram program(with_arguments({"--threads", "2"}));
    program.send(e2e::example_with_range("ideal-lens.txt", "1001 2000001000"));
    program.close_input();
    const std::string& shown = program.wait_for_output("\r\n", question_lines + 40);
    ASSERT_GE(std::count(shown.begin(), shown.end(), '\n'), question_lines + 40);
    program.kill(signal);
    const e2e::ProgramRun run = program.finish();
    EXPECT_EQ(-1, run.status);
    EXPECT_EQ("", run.err);
    const std::string rows = run.out.substr(questions.size());
    const std::string results = run.data_txt.value_or("<missing>");
    // The console gets each row first, so the file holds the same rows or
    // one fewer; every row is whole (15-byte fields, CR LF) and the
    // temperatures follow on.
    EXPECT_EQ(results, rows.substr(0, results.size()));
    std::size_t row_start = 0;
    int temperature = 1001;
    for (; row_start < results.size(); ++temperature) {
      const std::size_t row_end = results.find("\r\n", row_start);
      ASSERT_NE(std::string::npos, row_end) << results.substr(row_start);
      EXPECT_EQ(0u, (row_end - row_start) % 15);
      EXPECT_EQ("   " + std::to_string(temperature) + ".000    ", results.substr(row_start, 15));
      row_start = row_end + 2;
    }
    EXPECT_GE(temperature, 1001 + 39);
  }
}

}  // namespace
