// The options: help, version and mistakes settled before anything is
// touched; the prompt texts each choice writes, in a pipe and on a real
// terminal; a fixed seed repeating a run exactly.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "program_run.h"
#include "source_file.h"

namespace {

namespace fs = std::filesystem;

// The ideal lens at one temperature.
std::string lens_answers() { return e2e::example_with_range("ideal-lens.txt", "1100 1100"); }

constexpr std::string_view kLensRow = "   1100.000      0.4726911      0.5273089    \r\n";
constexpr std::string_view kOlderResults = "rows of an older run\r\n";

void older_results(const fs::path& folder) { e2e::write_file(folder / "data.txt", std::string(kOlderResults)); }

TEST(CommandLine, HelpAndVersionPrintAndEndWithoutAskingAnything) {
  struct Case {
    std::vector<std::string> arguments;
    std::string starts_with;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: phasediagram [OPTIONS] < ANSWERS\n"},
      {{"-h"}, "Usage: phasediagram [OPTIONS] < ANSWERS\n"},
      {{"--seed", "5", "--help"}, "Usage: phasediagram [OPTIONS] < ANSWERS\n"},
      {{"--version"}, "phasediagram " PHASEDIAGRAM_VERSION "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    e2e::RunOptions options;
    options.arguments = c.arguments;
    options.prepare = older_results;
    e2e::ProgramRun run = e2e::run_program(lens_answers(), options);
    EXPECT_EQ(c.starts_with, run.out.substr(0, c.starts_with.size()));
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(std::string(kOlderResults), run.data_txt.value_or("<missing>"));
  }
  // The help names every option and the exit statuses.
  e2e::RunOptions options;
  options.arguments = {"--help"};
  const std::string help = e2e::run_program("", options).out;
  for (const char* word : {"--prompts", "--seed", "--threads", "--version", "data.txt", "zuhl.20", "Exit status"}) {
    EXPECT_NE(std::string::npos, help.find(word)) << word;
  }
}

TEST(CommandLine, AMistakeIsOneLineAndAHintWithStatus2BeforeAnyQuestion) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"answers.txt"}, "unexpected argument 'answers.txt' (the answers are read from standard input)"},
      {{"--seed"}, "option '--seed' needs a value"},
      {{"--seed", "86400"}, "--seed takes a second of the day, 0 to 86399, not '86400'"},
      {{"--seed=-1"}, "--seed takes a second of the day, 0 to 86399, not '-1'"},
      {{"--seed", "12x"}, "--seed takes a second of the day, 0 to 86399, not '12x'"},
      {{"--threads", "0"}, "--threads takes a count from 1 to 1024, not '0'"},
      {{"--prompts=klingon"}, "--prompts takes auto, cp949, utf-8 or english, not 'klingon'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    e2e::RunOptions options;
    options.arguments = c.arguments;
    options.prepare = older_results;
    e2e::ProgramRun run = e2e::run_program(lens_answers(), options);
    EXPECT_EQ("phasediagram: " + c.error + "\nTry 'phasediagram --help' for more information.\n", run.err);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(std::string(kOlderResults), run.data_txt.value_or("<missing>"));
  }
}

// The questions of the lens (two phases) in UTF-8 and in English.
std::string utf8_prompts() {
  const std::string pure = " (\u3141+\u3141T)\r\n";
  std::string text = " phase\uC758 \uAC1C\uC218\uB97C \uC785\uB825\uD558\uC138\uC694.\r\n";
  for (int i = 1; i <= 2; ++i) {
    const std::string head = " phase           " + std::to_string(i) + " \uC5D0\uC11C\uC758 G(";
    text += head + "A)\uAC12\uC744 \uC815\uD558\uC138\uC694." + pure;
    text += head + "B)\uAC12\uC744 \uC815\uD558\uC138\uC694." + pure;
  }
  for (int i = 1; i <= 2; ++i) {
    text += " phase           " + std::to_string(i) +
            " \u03A9(\uCD5C\uB300\uC0AC\uC774\uC988"
            "3)\uC758 L parameter\uAC12\uC744 \uC785\uB825\uD558\uC138\uC694." +
            pure;
  }
  return text + " \uC628\uB3C4\uAD6C\uAC04\uC744 \uC785\uB825\uD558\uC138\uC694.\r\n";
}

std::string english_prompts() {
  std::string text = " Number of phases:\r\n";
  for (int i = 1; i <= 2; ++i) {
    const std::string head = " phase           " + std::to_string(i) + " : ";
    text += head + "G(A), Gibbs energy of pure A, as a b (a + b*T):\r\n";
    text += head + "G(B), Gibbs energy of pure B, as a b (a + b*T):\r\n";
  }
  for (int i = 1; i <= 2; ++i) {
    text += " phase           " + std::to_string(i) +
            " : three interaction parameters L1 L2 L3, one a b pair per line:\r\n";
  }
  return text + " First and last temperature (K):\r\n";
}

TEST(CommandLine, OnlyThePromptTextsChangeWithTheChoice) {
  struct Case {
    const char* choice;
    std::string prompts;
  };
  const Case cases[] = {
      {"--prompts=auto", e2e::prompts_for(2)},  // not a terminal: code page 949
      {"--prompts=cp949", e2e::prompts_for(2)},
      {"--prompts=utf-8", utf8_prompts()},
      {"--prompts=english", english_prompts()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    e2e::RunOptions options;
    options.arguments = {c.choice};
    e2e::ProgramRun run = e2e::run_program(lens_answers(), options);
    EXPECT_EQ(c.prompts + std::string(kLensRow), run.out);
    EXPECT_EQ(std::string(kLensRow), run.data_txt.value_or("<missing>"));
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0, run.status);
  }
}

// Runs the program on a pseudo-terminal in raw mode (so the terminal adds
// nothing and echoes nothing) with the locale variables given, and returns
// every byte the terminal received.
struct TerminalRun {
  std::string received;
  int status = -1;
};

TerminalRun run_on_terminal(const std::vector<std::string>& arguments, const char* lang, const std::string& input) {
  e2e::TempFolder folder;
  termios raw{};
  cfmakeraw(&raw);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, &raw, nullptr);
  if (child < 0) throw std::runtime_error("forkpty failed");
  if (child == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    if (chdir(folder.path().c_str()) != 0) _exit(125);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("LANGUAGE");
    setenv("LANG", lang, 1);
    std::vector<char*> argv;
    std::string program = PHASEDIAGRAM_EXE;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(126);
  }
  (void)!write(master, input.data(), input.size());
  TerminalRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO once the program has closed the terminal
    run.received.append(buffer, static_cast<std::size_t>(got));
  }
  close(master);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return run;
}

TEST(CommandLine, OnATerminalAutoFollowsTheLocalesCharacterSet) {
  struct Case {
    const char* lang;
    std::vector<std::string> arguments;
    std::string prompts;
  };
  const Case cases[] = {
      {"C.UTF-8", {}, utf8_prompts()},
      {"C.UTF-8", {"--prompts=auto"}, utf8_prompts()},
      {"C", {}, e2e::prompts_for(2)},
      {"C.UTF-8", {"--prompts=cp949"}, e2e::prompts_for(2)},
      {"C", {"--prompts=english"}, english_prompts()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "LANG=" << c.lang << " " << c.arguments.size() << " options");
    TerminalRun run = run_on_terminal(c.arguments, c.lang, lens_answers());
    EXPECT_EQ(c.prompts + std::string(kLensRow), run.received);
    EXPECT_EQ(0, run.status);
  }
}

TEST(CommandLine, RunsWithOneSeedGiveTheSameRows) {
  const std::string answers = test_support::source_file("tests/fixtures/four-phases.txt");
  e2e::RunOptions options;
  options.arguments = {"--seed=300"};
  const e2e::ProgramRun first = e2e::run_program(answers, options);
  const e2e::ProgramRun second = e2e::run_program(answers, options);
  ASSERT_EQ(0, first.status);
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.data_txt.value_or("<missing>"), second.data_txt.value_or("<missing first>"));
}

}  // namespace
