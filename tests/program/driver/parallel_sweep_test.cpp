// The parallel sweep on a scripted search: rows identical to the serial
// sweep's whatever order the searches finish in, and a search that ends the
// run ending it exactly where the serial sweep would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "driver/dialogue.h"
#include "driver/sweep.h"
#include "os/run_end.h"
#include "textio/units.h"

namespace {

namespace fs = std::filesystem;

// What the scripted search does besides answering.
struct Script {
  bool slow_first_pair = false;  // phase 1 against phase 2 takes 4 ms at even temperatures
  struct Failure {
    int temperature;
    std::int32_t I;
    std::int32_t J;
    std::uint32_t status;
  };
  std::vector<Failure> failures;  // these searches end the run
};

Script script;
std::mutex finished_mutex;
std::vector<std::int64_t> finished;  // sweep positions in the order the searches finished

constexpr int kPhases = 3;
constexpr int kFirstTemperature = 10;

std::int64_t sweep_position(int temperature, std::int32_t I, std::int32_t J) {
  const std::int32_t pair = (I - 1) * (kPhases - 1) + (J < I ? J - 1 : J - 2);
  return static_cast<std::int64_t>(temperature - kFirstTemperature) * kPhases * (kPhases - 1) + pair;
}

// Answers from the temperature and the two phases alone. Every tie-line of
// phase I has the same composition in I, so which partner ends up in the row
// depends on the order the results are filed in; some searches do not
// converge, some converge unstable.
void scripted_search(const model::PhaseTables&, std::int32_t I, std::int32_t J, float T, model::Point& X,
                     std::int32_t& IFLAG, std::int32_t& ITER) {
  const int t = static_cast<int>(T);
  if (script.slow_first_pair && I == 1 && J == 2 && t % 2 == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  for (const Script::Failure& failure : script.failures) {
    if (failure.temperature == t && failure.I == I && failure.J == J) os::end_run(failure.status, "scripted end\n");
  }
  X = {0.2f * static_cast<float>(I) + 0.001f * static_cast<float>(t % 7),
       0.2f * static_cast<float>(J) + 0.003f * static_cast<float>(t % 5 + J)};
  ITER = (t + I + J) % 5 == 0 ? 100001 : 7;
  if (ITER < 100000 && (t + 2 * I + J) % 3 != 0) IFLAG = 1;
  const std::lock_guard lock(finished_mutex);
  finished.push_back(sweep_position(t, I, J));
}

struct RunEnded {
  std::uint32_t status;
  std::string report;
};

struct SweepEnd {
  std::string console;
  std::string results;
  std::optional<RunEnded> ended;  // how the run ended, when it did not return
};

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Sweeps kPhases phases over [kFirstTemperature, last] with `threads`, the
// console and the results unit sent to files of a fresh folder.
SweepEnd sweep(std::int32_t threads, int last) {
  char pattern[] = "/tmp/phasediagram-parallel-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  driver::DriverState state;
  state.NPHASE = kPhases;
  state.TLOW = kFirstTemperature;
  state.THIGH = last;
  driver::create_tables(state);
  finished.clear();

  SweepEnd end;
  textio::UNIT_OPEN(textio::kResultsUnit, (folder / "data.txt").string(), "REPLACE", "WRITE", "REWIND");
  std::fflush(stdout);
  const int saved_output = dup(1);
  const int console = open((folder / "console").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  dup2(console, 1);
  close(console);
  os::set_run_ender_for_testing([](std::uint32_t status, std::string_view report) {
    throw RunEnded{status, std::string(report)};
  });
  try {
    driver::sweep_temperatures(state, scripted_search, threads);
  } catch (const RunEnded& ended) {
    end.ended = ended;
  }
  os::set_run_ender_for_testing(nullptr);
  dup2(saved_output, 1);
  close(saved_output);
  textio::UNIT_CLOSE(textio::kResultsUnit);
  end.console = contents(folder / "console");
  end.results = contents(folder / "data.txt");
  fs::remove_all(folder);
  return end;
}

bool some_search_finished_before_an_earlier_one() {
  for (std::size_t k = 1; k < finished.size(); ++k) {
    if (finished[k] < finished[k - 1]) return true;
  }
  return false;
}

TEST(ParallelSweep, RowsAreTheSerialRowsWhenLaterSearchesFinishFirst) {
  script = Script{};
  script.slow_first_pair = true;
  // 420 searches: more than two and three threads may run ahead of the rows.
  const SweepEnd serial = sweep(1, 79);
  ASSERT_FALSE(serial.ended);
  ASSERT_NE(std::string::npos, serial.results.find("   79.00000    "));
  EXPECT_EQ(serial.results, serial.console);
  for (std::int32_t threads : {2, 3, 8}) {
    SCOPED_TRACE(threads);
    const SweepEnd parallel = sweep(threads, 79);
    EXPECT_TRUE(some_search_finished_before_an_earlier_one());
    EXPECT_FALSE(parallel.ended);
    EXPECT_EQ(serial.results, parallel.results);
    EXPECT_EQ(serial.console, parallel.console);
  }
}

TEST(ParallelSweep, ASearchEndingTheRunEndsItWhereTheSerialSweepWould) {
  // The end at 17 K is met first on the clock (the searches at 14 K wait for
  // the slow pair of 14 K), but the serial sweep meets the one at 14 K first.
  script = Script{};
  script.slow_first_pair = true;
  script.failures = {{17, 1, 3, 9}, {14, 2, 3, 3}};
  const SweepEnd serial = sweep(1, 29);
  ASSERT_TRUE(serial.ended);
  EXPECT_EQ(3u, serial.ended->status);
  EXPECT_NE(std::string::npos, serial.results.find("   13.00000    "));
  EXPECT_EQ(std::string::npos, serial.results.find("   14.00000    "));
  for (std::int32_t threads : {2, 3, 8}) {
    SCOPED_TRACE(threads);
    const SweepEnd parallel = sweep(threads, 29);
    ASSERT_TRUE(parallel.ended);
    EXPECT_EQ(3u, parallel.ended->status);
    EXPECT_EQ("scripted end\n", parallel.ended->report);
    EXPECT_EQ(serial.results, parallel.results);
    EXPECT_EQ(serial.console, parallel.console);
  }
}

}  // namespace
