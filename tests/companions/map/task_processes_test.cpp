// Tasks in child processes: each task's report or the reason it has none,
// whatever the task does to its own process.
#include "map/task_processes.h"

#include <chrono>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

using mapcli::TaskEnd;

TEST(TaskProcesses, EachTaskEndsAloneWithItsReportOrWhyNot) {
  struct Case {
    const char* name;
    std::function<std::string()> task;
    TaskEnd expected;
  };
  const Case cases[] = {
      {"a report", [] { return std::string(100000, 'r'); }, {true, std::string(100000, 'r'), ""}},
      {"an empty report", [] { return std::string(); }, {true, "", ""}},
      {"out of memory", []() -> std::string { throw std::bad_alloc(); }, {false, "", "not enough memory"}},
      {"another exception", []() -> std::string { throw std::runtime_error("x"); }, {false, "", "ended with status 4"}},
      {"killed",
       []() -> std::string {
         std::raise(SIGKILL);
         return "";
       },
       {false, "", "ended by signal 9"}},
      {"past its time",
       [] {
         std::this_thread::sleep_for(std::chrono::seconds(30));
         return std::string("late");
       },
       {false, "", "time limit"}},
  };
  std::map<std::size_t, TaskEnd> ends;
  const int signal = mapcli::run_tasks(
      std::size(cases), {3, 0.5}, [&](std::size_t k) { return cases[k].task(); },
      [&](std::size_t k, const TaskEnd& end) {
        EXPECT_EQ(ends.count(k), 0u);
        ends[k] = end;
      });
  EXPECT_EQ(signal, 0);
  ASSERT_EQ(ends.size(), std::size(cases));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].name);
    EXPECT_EQ(ends[k].reported, cases[k].expected.reported);
    EXPECT_EQ(ends[k].report, cases[k].expected.report);
    EXPECT_EQ(ends[k].failure, cases[k].expected.failure);
  }
}

// The run's own ending signal ends every task and stops starting more.
TEST(TaskProcesses, AnEndingSignalEndsTheRunningTasksAndStartsNoMore) {
  std::size_t ended = 0;
  const auto start = std::chrono::steady_clock::now();
  const int signal = mapcli::run_tasks(
      10, {2, 60},
      [](std::size_t k) {
        if (k == 0) ::kill(::getppid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::seconds(30));
        return std::string();
      },
      [&](std::size_t, const TaskEnd&) { ++ended; });
  EXPECT_EQ(signal, SIGTERM);
  EXPECT_EQ(ended, 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
