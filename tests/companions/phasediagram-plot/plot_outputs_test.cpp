// phasediagram-plot when the picture cannot be written or drawn: the previous
// picture stays whole, and the message says why.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "source_file.h"

namespace {

e2e::RunOptions plot_options(std::vector<std::string> arguments) {
  e2e::RunOptions options;
  options.executable = PHASEDIAGRAM_PLOT_EXE;
  options.arguments = std::move(arguments);
  options.prepare = [](const std::filesystem::path& folder) {
    e2e::write_file(folder / "map.json", test_support::source_file("tests/fixtures/ideal-lens.json"));
    for (const char* name : {"old.png", "old.svg", "old.pdf"}) e2e::write_file(folder / name, "previous picture\n");
  };
  return options;
}

TEST(PlotOutputs, APictureCutShortLeavesThePreviousOneWhole) {
  for (const std::string name : {"old.png", "old.svg", "old.pdf"}) {
    SCOPED_TRACE(name);
    e2e::RunOptions options = plot_options({"map.json", "-o", name});
    e2e::start_through_shell(options, "trap '' XFSZ; ulimit -f 8");
    const e2e::ProgramRun run = e2e::run_program("", options);
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("phasediagram-plot: cannot write " + name + ": File too large\n", run.err);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(std::vector<std::string>({"map.json", "old.pdf", "old.png", "old.svg"}), e2e::folder_entries(run.folder));
    EXPECT_EQ("previous picture\n", e2e::read_file(run.folder / name));
  }
}

TEST(PlotOutputs, APictureThatFitsReplacesThePreviousOne) {
  const e2e::ProgramRun run = e2e::run_program("", plot_options({"map.json", "-o", "old.svg"}));
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(std::vector<std::string>({"map.json", "old.pdf", "old.png", "old.svg"}), e2e::folder_entries(run.folder));
  EXPECT_TRUE(e2e::read_file(run.folder / "old.svg")->starts_with("<?xml"));
}

TEST(PlotOutputs, AReadOnlyPictureIsNotReplaced) {
  // The folder is writable, so a rename could replace the file: it must not.
  e2e::RunOptions options = plot_options({"map.json", "-o", "old.svg"});
  const auto fill = options.prepare;
  options.prepare = [&](const std::filesystem::path& folder) {
    fill(folder);
    e2e::make_read_only(folder / "old.svg");
  };
  options.unprivileged = true;
  const e2e::ProgramRun run = e2e::run_program("", options);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("phasediagram-plot: cannot write old.svg: Permission denied\n", run.err);
  EXPECT_EQ("previous picture\n", e2e::read_file(run.folder / "old.svg"));
  EXPECT_EQ(std::vector<std::string>({"map.json", "old.pdf", "old.png", "old.svg"}), e2e::folder_entries(run.folder));
}

TEST(PlotOutputs, RunningOutOfMemorySaysSoAndNamesTheInput) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reserves more address space than the limit allows, and
  // ends the run itself where new fails: std::bad_alloc never reaches the program.
  GTEST_SKIP() << "a failed new ends the run under AddressSanitizer";
#endif
  e2e::RunOptions options = plot_options({"/dev/zero", "-o", "old.png"});
  e2e::start_through_shell(options, "ulimit -v 400000");
  const e2e::ProgramRun run = e2e::run_program("", options);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("phasediagram-plot: not enough memory to draw /dev/zero\n", run.err);
  EXPECT_EQ("previous picture\n", e2e::read_file(run.folder / "old.png"));
}

TEST(PlotOutputs, HelpThatCannotBeWrittenFails) {
  e2e::RunOptions options = plot_options({"--help"});
  options.output = e2e::OutputKind::DeviceFull;
  const e2e::ProgramRun run = e2e::run_program("", options);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ("phasediagram-plot: cannot write the help to standard output\n", run.err);
}

}  // namespace
