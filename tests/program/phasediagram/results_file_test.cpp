// Where the rows go when "data.txt" is not an ordinary file: a fallback file
// that cannot be opened, two runs falling back at once, named pipes, a
// working folder deeper than the system's path limit, and rows too long for
// one line. Each case checks the report, the exit status and what the files
// hold afterwards.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "program_run.h"
#include "source_file.h"

namespace {

namespace fs = std::filesystem;

// The ideal lens at two temperatures: two rows of one tie-line each.
std::string lens_answers() { return e2e::example_with_range("ideal-lens.txt", "1099 1100"); }

// At a fixed seed: the searches' restarts otherwise follow the clock, and at
// a few seconds of the day the first row's last digit comes out one lower.
const std::vector<std::string> kLensSeed = {"--seed", "43200"};
constexpr std::string_view kLensRows =
    "   1099.000      0.4676790      0.5223410    \r\n"
    "   1100.000      0.4726911      0.5273089    \r\n";

std::string canonical_in(const fs::path& folder, const char* name) { return (fs::canonical(folder) / name).string(); }

// A unix socket bound at `path`: a file that no open(2) can open (ENXIO).
void bind_socket_at(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(0, bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address)) << path;
  close(fd);
}

TEST(FallbackFile, AFallbackThatCannotBeOpenedEndsTheRunAtTheFirstRow) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make_zuhl_20;
    int error;
    std::string text;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }, 9, "permission to access file denied"},
      {"a link into a missing folder", [](const fs::path& at) { fs::create_symlink("missing/zuhl.20", at); }, 29,
       "file not found"},
      {"a socket", [](const fs::path& at) { bind_socket_at(at); }, 42, "no such device"},
      {"a link to a name too long for the system",
       [](const fs::path& at) { fs::create_symlink(std::string(300, 'z'), at); }, 43, "file name specification error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RunOptions options;
    options.arguments = kLensSeed;
    options.prepare = [&](const fs::path& folder) {
      fs::create_directory(folder / "data.txt");
      c.make_zuhl_20(folder / "zuhl.20");
    };
    e2e::ProgramRun run = e2e::run_program(lens_answers(), options);
    e2e::SplitReport report = e2e::split_report(run.err);
    EXPECT_EQ("dorvan: severe (" + std::to_string(c.error) + "): " + c.text + ", unit 20, file " +
                  canonical_in(run.folder, "zuhl.20") + "\n",
              report.before_traceback);
    EXPECT_TRUE(report.traceback_well_formed) << run.err;
    EXPECT_EQ(c.error, run.status);
    // The console got the first row before the file was connected.
    EXPECT_EQ(e2e::prompts_for(2) + std::string(kLensRows.substr(0, 47)), run.out);
    EXPECT_FALSE(run.data_txt.has_value());
    EXPECT_FALSE(run.zuhl_20.has_value());
  }
}

TEST(FallbackFile, TwoRunsFallingBackAtOnceNeverWriteOverEachOther) {
  e2e::TempFolder shared;
  fs::create_directory(shared.path() / "data.txt");
  e2e::RunOptions options;
  options.folder = shared.path();
  // The first run writes rows of one phase (the temperature alone) as fast as
  // its console takes them; the test stops reading its console, so it stays
  // in the middle of its sweep, holding "zuhl.20".
  e2e::RunningProgram first(options);
  first.send("1\n0 0\n0 0\n0 0\n0 0\n0 0\n1 2000000000\n");
  first.wait_for_output("   1000.000    \r\n");
  // The second run falls back too, and is refused the file held by the first.
  e2e::ProgramRun second = e2e::run_program(lens_answers(), options);
  e2e::SplitReport report = e2e::split_report(second.err);
  EXPECT_EQ("dorvan: Resource temporarily unavailable\ndorvan: severe (30): open failure, unit 20, file " +
                canonical_in(shared.path(), "zuhl.20") + "\n",
            report.before_traceback);
  EXPECT_TRUE(report.traceback_well_formed) << second.err;
  EXPECT_EQ(30, second.status);
  first.kill(SIGKILL);
  first.finish();
  // Only the first run's rows, whole and in order from its first temperature.
  const std::string rows = e2e::read_file(shared.path() / "zuhl.20").value_or("<missing>");
  ASSERT_GE(rows.size(), 1000u * 17);
  for (std::size_t at = 0, t = 1; at < rows.size(); at += 17, ++t) {
    // Seven significant digits in 15 columns: "   1.000000    ", "   1000.000    ".
    const int decimals = 7 - static_cast<int>(std::to_string(t).size());
    char expected[32];
    std::snprintf(expected, sizeof expected, "   %.*f    \r\n", decimals, static_cast<double>(t));
    ASSERT_EQ(expected, rows.substr(at, 17)) << "row " << t;
  }
}

TEST(NamedPipes, APipeIsWrittenWhenSomeoneReadsItAndPassedOverWhenNobodyDoes) {
  struct Case {
    const char* name;
    const char* pipe;  // the file made a named pipe
    bool reader;       // someone holds it open for reading while the program runs
    bool data_txt_folder;
  };
  const Case cases[] = {
      {"data.txt without a reader: the rows go to zuhl.20", "data.txt", false, false},
      {"data.txt with a reader: the reader gets the rows", "data.txt", true, false},
      {"zuhl.20 with a reader, data.txt a folder: the reader gets the rows", "zuhl.20", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempFolder folder;
    if (c.data_txt_folder) fs::create_directory(folder.path() / "data.txt");
    const fs::path pipe = folder.path() / c.pipe;
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0666));
    // The rows wait in the pipe's buffer until the run has ended.
    const int reader = c.reader ? open(pipe.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    e2e::RunOptions options;
    options.folder = folder.path();
    options.arguments = kLensSeed;
    e2e::ProgramRun run = e2e::run_program(lens_answers(), options);
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(e2e::prompts_for(2) + std::string(kLensRows), run.out);
    if (c.reader) {
      std::string received(4096, '\0');
      const ssize_t got = read(reader, received.data(), received.size());
      received.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      close(reader);
      EXPECT_EQ(kLensRows, received);
      EXPECT_FALSE(run.zuhl_20.has_value());
    } else {
      EXPECT_EQ(std::string(kLensRows), run.zuhl_20.value_or("<missing>"));
    }
  }
}

TEST(WorkingFolder, AFolderDeeperThanThePathLimitGetsItsResultsFile) {
  e2e::TempFolder top;
  // 50 levels of 100 bytes: about 5 KB of path, beyond the 4 KB the system
  // takes in one name. env reaches it in two relative steps.
  const std::string level(100, 'd');
  std::string first_steps, last_steps;
  int dir = open(top.path().c_str(), O_RDONLY | O_DIRECTORY);
  for (int k = 0; k < 50; ++k) {
    ASSERT_EQ(0, mkdirat(dir, level.c_str(), 0777));
    const int next = openat(dir, level.c_str(), O_RDONLY | O_DIRECTORY);
    close(dir);
    dir = next;
    (k < 40 ? first_steps : last_steps) += level + "/";
  }
  close(dir);
  const fs::path copy = top.path() / "data.copy";
  e2e::RunOptions options;
  options.folder = top.path();
  options.executable = "/usr/bin/env";
  options.arguments = {"-C",
                       first_steps,
                       "/usr/bin/env",
                       "-C",
                       last_steps,
                       "/bin/sh",
                       "-c",
                       "\"$0\" \"$2\" \"$3\" && cat data.txt > \"$1\"",
                       PHASEDIAGRAM_EXE,
                       copy.string(),
                       kLensSeed[0],
                       kLensSeed[1]};
  e2e::ProgramRun run = e2e::run_program(lens_answers(), options);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(e2e::prompts_for(2) + std::string(kLensRows), run.out);
  EXPECT_EQ(std::string(kLensRows), e2e::read_file(copy).value_or("<missing>"));
  EXPECT_FALSE(run.zuhl_20.has_value());
}

TEST(RowLayout, ARowOfMoreThanFourCompositionsGoesOnAtTheNextLine) {
  // Four phases in a row across the compositions: three tie-lines, six
  // compositions, so every row takes a second line. The seed fixes the
  // restarts, on which the low digits depend.
  e2e::RunOptions options;
  options.arguments = {"--seed", "43200"};
  e2e::ProgramRun run = e2e::run_program(test_support::source_file("tests/fixtures/four-phases.txt"), options);
  const std::string rows =
      "   900.0000      1.5115182E-04  0.1822877      0.4500128      0.5499872    \r\n"
      "  0.8177124      0.9998494    \r\n"
      "   901.0000      1.5218699E-04  0.1822226      0.4500267      0.5499733    \r\n"
      "  0.8177773      0.9998477    \r\n"
      "   902.0000      1.5322659E-04  0.1821576      0.4500405      0.5499595    \r\n"
      "  0.8178424      0.9998466    \r\n";
  EXPECT_EQ("", run.err);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(e2e::prompts_for(4) + rows, run.out);
  EXPECT_EQ(rows, run.data_txt.value_or("<missing>"));
}

}  // namespace
