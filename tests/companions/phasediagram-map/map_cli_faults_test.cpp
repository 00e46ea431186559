// phasediagram-map on input that makes no sense and on writes that fail: each
// is refused with a message that says where, and the files it would have
// written are all left as they were.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"
#include "source_file.h"
#include "results_lines.h"

namespace {

using results_lines::line;

// Runs phasediagram-map with `arguments` in a fresh folder holding `files`.
e2e::ProgramRun run_map(std::vector<std::string> arguments,
                        const std::vector<std::pair<std::string, std::string>>& files, e2e::RunOptions options = {},
                        const std::string& standard_input = "") {
  // options is taken by value so callers can pass {}. The executable and arguments set here
  // override any given in it.
  options.executable = PHASEDIAGRAM_MAP_EXE;
  options.arguments = std::move(arguments);
  // The lambda holds `files` by reference; that is valid because run_program is called below,
  // before this function returns.
  options.prepare = [&](const std::filesystem::path& folder) {
    for (const auto& [name, bytes] : files) e2e::write_file(folder / name, bytes);
  };
  return e2e::run_program(standard_input, options);
}

TEST(MapCliFaults, InputThatMakesNoSenseIsRefusedAndNothingIsWritten) {
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> files;
    std::string err;
  };
  // lens is the shipped ideal-lens answer file, with its range 990 to 1210 K, which several
  // messages below quote.
  const std::string lens = test_support::source_file("examples/ideal-lens.txt");
  std::string short_line = lens;
  // Removes one value from the first line reading "0 0". Every later answer is then read one line
  // early, as the case's comment explains.
  short_line.replace(short_line.find("0 0\n"), 4, "0\n");
  // A row holds a temperature and two compositions.
  const std::string rows = line({"1000.000", "0.3000000", "0.6000000"});
  const Case cases[] = {
      {"names that are not UTF-8",
       {"answers.txt", "--names", "L,\xff", "--csv", "out.csv"},
       {{"answers.txt", lens}},
       "--names: the names are not valid UTF-8 text\n"},
      {"one name twice",
       {"answers.txt", "--names", "L,L", "--csv", "out.csv"},
       {{"answers.txt", lens}},
       "--names: \"L\" names both phase 1 and phase 2\n"},
      {"a reversed grid",
       {"answers.txt", "--from", "500", "--to", "400", "--csv", "out.csv"},
       {{"answers.txt", lens}},
       "answers.txt:12: the grid from 500 to 400 K at step 1 K holds no temperature: it runs backwards\n"},
      {"an answer file's reversed range",
       {"answers.txt", "--csv", "out.csv"},
       {{"answers.txt", e2e::example_with_range("ideal-lens.txt", "1210 990")}},
       "answers.txt:12: the grid from 1210 to 990 K at step 1 K holds no temperature: it runs backwards\n"},
      {"no phases",
       {"answers.txt", "--csv", "out.csv"},
       {{"answers.txt", "0\n990 1210\n"}},
       "answers.txt:1: no phases: a map needs one at least\n"},
      // Every answer after line 2 is read one line early; the answers run
      // out at the end, but the fault is line 2's.
      {"a line short of a value",
       {"answers.txt", "--csv", "out.csv"},
       {{"answers.txt", short_line}},
       "answers.txt:2: the line holds fewer values than phase 1 G(A) takes, so the answers after it are shifted: "
       "at line 12, the answers end before the temperature range is given\n"},
      {"rows from /dev/null",
       {"answers.txt", "--check", "/dev/null", "--csv", "out.csv"},
       {{"answers.txt", lens}},
       "/dev/null: no rows to check\n"},
      {"an empty results file",
       {"answers.txt", "--check", "data.txt", "--csv", "out.csv"},
       {{"answers.txt", lens}, {"data.txt", ""}},
       "data.txt: no rows to check\n"},
      {"a row at 0 K",
       {"answers.txt", "--check", "data.txt", "--csv", "out.csv"},
       {{"answers.txt", lens}, {"data.txt", rows + line({"0.000000", "0.3000000", "0.6000000"})}},
       "data.txt:2: a row at 0 K: temperatures lie above 0 K\n"},
      {"a row below 0 K",
       {"answers.txt", "--check", "data.txt", "--csv", "out.csv"},
       {{"answers.txt", lens}, {"data.txt", line({"-5.000000", "0.3000000", "0.6000000"})}},
       "data.txt:1: a row at -5 K: temperatures lie above 0 K\n"},
      {"two outputs on one file",
       {"answers.txt", "--csv", "out.csv", "--json", "./out.csv"},
       {{"answers.txt", lens}},
       "--csv and --json name one file, ./out.csv\n"},
      // The link's name differs from the file's: only the inode tells.
      {"an output on the answer file",
       {"answers.txt", "--invariants", "link.txt"},
       {{"answers.txt", lens}},
       "--invariants link.txt would overwrite the answer file\n"},
      {"an output on the rows",
       {"answers.txt", "--check", "data.txt", "--json", "data.txt"},
       {{"answers.txt", lens}, {"data.txt", rows}},
       "--json data.txt would overwrite the rows of --check\n"},
      {"both inputs from standard input",
       {"-", "--check", "-", "--csv", "out.csv"},
       {},
       "the answer file and --check cannot both be read from standard input\n"},
      // The tie-lines are ready before the JSON fails: they are not written.
      {"one output of two cannot be written",
       {"answers.txt", "--csv", "out.csv", "--json", "none/map.json"},
       {{"answers.txt", lens}},
       "none/map.json: cannot be written: No such file or directory\n"},
  };
  // Each case runs in its own fresh folder, with the same preparation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RunOptions options;
    // before is filled inside prepare, after setup, so it includes the inputs and the link.
    std::vector<std::string> before;
    options.prepare = [&](const std::filesystem::path& folder) {
      for (const auto& [name, bytes] : c.files) e2e::write_file(folder / name, bytes);
      // Every case gets link.txt pointing at answers.txt, even when no answers.txt is written.
      // create_symlink does not need the target to exist.
      std::filesystem::create_symlink("answers.txt", folder / "link.txt");
      // The snapshot is taken after setup, so the final comparison asserts that nothing was added,
      // removed or renamed by the program.
      before = e2e::folder_entries(folder);
    };
    options.executable = PHASEDIAGRAM_MAP_EXE;
    options.arguments = c.arguments;
    const e2e::ProgramRun run = e2e::run_program("", options);
    EXPECT_EQ(2, run.status);
    // Every message carries the program's name as a prefix, which the table leaves out.
    EXPECT_EQ("phasediagram-map: " + c.err, run.err);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(before, e2e::folder_entries(run.folder));
  }
}

// Both outputs already exist with known contents, so the check can show that neither is replaced
// or truncated.
TEST(MapCliFaults, AFailedWriteLeavesEveryPreviousFileAsItWas) {
  // The tie-lines are the first output and outgrow the limit.
  e2e::RunOptions options;
  options.executable = PHASEDIAGRAM_MAP_EXE;
  options.arguments = {"answers.txt", "--csv", "ties.csv", "--json", "map.json"};
  options.prepare = [](const std::filesystem::path& folder) {
    e2e::write_file(folder / "answers.txt", test_support::source_file("examples/pb-sn-eutectic.txt"));
    e2e::write_file(folder / "ties.csv", "previous tie-lines\n");
    e2e::write_file(folder / "map.json", "previous map\n");
  };
  // Ignoring SIGXFSZ with trap makes an oversized write fail with "File too large" instead of
  // ending the process. ulimit -f caps the size of files the program may write.
  e2e::start_through_shell(options, "trap '' XFSZ; ulimit -f 8");
  const e2e::ProgramRun run = e2e::run_program("", options);
  EXPECT_EQ(2, run.status);
  EXPECT_EQ("phasediagram-map: ties.csv: cannot be written: File too large\n", run.err);
  EXPECT_EQ("", run.out);
  // The listing has no extra entry, so any temporary file used for the write has been removed.
  EXPECT_EQ(std::vector<std::string>({"answers.txt", "map.json", "ties.csv"}), e2e::folder_entries(run.folder));
  EXPECT_EQ("previous tie-lines\n", e2e::read_file(run.folder / "ties.csv"));
  // map.json would have come after ties.csv; it keeps its old text because one failed output stops
  // every write.
  EXPECT_EQ("previous map\n", e2e::read_file(run.folder / "map.json"));
}

TEST(MapCliFaults, AnOutputThatFitsReplacesThePreviousFile) {
  const e2e::ProgramRun run =
      run_map({"answers.txt", "--from", "1100", "--to", "1100", "--csv", "out.csv"},
              {{"answers.txt", test_support::source_file("examples/ideal-lens.txt")}, {"out.csv", "previous\n"}});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  // Only out.csv is listed beside the input, so the replacement leaves no temporary file.
  EXPECT_EQ(std::vector<std::string>({"answers.txt", "out.csv"}), e2e::folder_entries(run.folder));
  EXPECT_TRUE(e2e::read_file(run.folder / "out.csv")->starts_with("T,phase_a,x_a,phase_b,x_b\n1100,1,0.47"));
}

TEST(MapCliFaults, ALinkOrADeviceIsWrittenThroughNotReplaced) {
  // CI runs as root: /dev/null replaced by a rename would be a file.
  e2e::RunOptions options;
  options.executable = PHASEDIAGRAM_MAP_EXE;
  options.arguments = {"answers.txt", "--from",       "1100",      "--to",   "1100",     "--csv",
                       "link.csv",    "--invariants", "/dev/null", "--json", "/dev/null"};
  options.prepare = [](const std::filesystem::path& folder) {
    e2e::write_file(folder / "answers.txt", test_support::source_file("examples/ideal-lens.txt"));
    e2e::write_file(folder / "real.csv", "previous\n");
    std::filesystem::create_symlink("real.csv", folder / "link.csv");
  };
  const e2e::ProgramRun run = e2e::run_program("", options);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  // link.csv stays a symlink, and its target real.csv receives the new content.
  EXPECT_TRUE(std::filesystem::is_symlink(run.folder / "link.csv"));
  EXPECT_TRUE(e2e::read_file(run.folder / "real.csv")->starts_with("T,phase_a,x_a,phase_b,x_b\n1100,"));
  // /dev/null must still be a character device after the run.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  // No new entry appears in the folder.
  EXPECT_EQ(std::vector<std::string>({"answers.txt", "link.csv", "real.csv"}), e2e::folder_entries(run.folder));
}

TEST(MapCliFaults, ADashReadsTheAnswerFileFromStandardInput) {
  const std::string lens = test_support::source_file("examples/ideal-lens.txt");
  const e2e::ProgramRun from_file = run_map({"answers.txt", "--show"}, {{"answers.txt", lens}});
  // With "-", the answers come from standard input and no file is written into the folder.
  const e2e::ProgramRun from_input = run_map({"-", "--show"}, {}, {}, lens);
  EXPECT_EQ(0, from_input.status);
  EXPECT_EQ("", from_input.err);
  // The listing must be the same whichever way the answers arrive.
  EXPECT_EQ(from_file.out, from_input.out);
  EXPECT_TRUE(from_input.out.ends_with("grid 990 to 1210 K, step 1 K\n"));

  const e2e::ProgramRun error = run_map({"-"}, {}, {}, "2\n0 0\n");
  EXPECT_EQ(2, error.status);
  EXPECT_EQ("phasediagram-map: standard input:2: the answers end before phase 1 G(B) is given\n", error.err);
}

TEST(MapCliFaults, RowsFromAnotherSystemGetAHint) {
  // These cases exit with status 1, not the 2 of a refusal, and append the hint about another
  // answer file.
  struct Case {
    std::string name;
    std::string rows;
    std::string hint;
  };
  const Case cases[] = {
      {"a temperature outside the range", line({"1000.000"}) + line({"300.0000", "0.3000000", "0.6000000"}),
       "data.txt:2: the row at 300 K lies outside the answer file's range, 990 to 1210 K"},
      {"a composition outside 0 to 1", line({"1000.000", "0.3000000", "7.000000"}),
       "data.txt:1: the composition 7 at 1000 K lies outside 0 to 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::ProgramRun run =
        run_map({"answers.txt", "--check", "data.txt"},
                {{"answers.txt", test_support::source_file("examples/ideal-lens.txt")}, {"data.txt", c.rows}});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("phasediagram-map: " + c.hint + ": the rows may come from another answer file\n", run.err);
  }
}

TEST(MapCliFaults, HelpThatCannotBeWrittenFails) {
  e2e::RunOptions options;
  // Standard output is a device that cannot take the help text, so --help must report the failure
  // and exit with 2.
  options.output = e2e::OutputKind::DeviceFull;
  const e2e::ProgramRun run = run_map({"--help"}, {}, options);
  EXPECT_EQ(2, run.status);
  EXPECT_EQ("phasediagram-map: standard output: cannot be written\n", run.err);
}

}  // namespace

// A file-size limit (ulimit -f) fails the write instead of ending either
// companion, and the message says so; no temporary file stays.
TEST(MapCliFaults, AFileSizeLimitIsReportedAndNothingIsLeftBehind) {
  const std::string lens = test_support::source_file("examples/ideal-lens.txt");
  e2e::RunOptions map_options;
  // The limit is small enough that the JSON of the lens map cannot be written in full.
  map_options.file_size_limit = 2048;
  const e2e::ProgramRun map = run_map({"lens.txt", "--json", "m.json"}, {{"lens.txt", lens}}, map_options);
  EXPECT_EQ(map.err, "phasediagram-map: m.json: cannot be written: File too large\n");
  EXPECT_EQ(map.status, 2);
  // Only the input remains: no partial m.json and no temporary file.
  EXPECT_EQ(e2e::folder_entries(map.folder), (std::vector<std::string>{"lens.txt"}));

  // A second map run, without the limit, produces the JSON on standard output for the plot to
  // read.
  const e2e::ProgramRun json = run_map({"lens.txt", "--json", "-"}, {{"lens.txt", lens}});
  ASSERT_EQ(json.status, 0);
  e2e::RunOptions plot;
  plot.executable = PHASEDIAGRAM_PLOT_EXE;
  plot.arguments = {"m.json", "-o", "m.png"};
  plot.file_size_limit = 2048;
  plot.prepare = [&](const std::filesystem::path& folder) { e2e::write_file(folder / "m.json", json.out); };
  const e2e::ProgramRun drawn = e2e::run_program("", plot);
  // The plot program reports the failure in its own wording and exits with 1, not 2.
  EXPECT_EQ(drawn.err, "phasediagram-plot: cannot write m.png: File too large\n");
  EXPECT_EQ(drawn.status, 1);
  // m.png is not left behind, even partly written.
  EXPECT_EQ(e2e::folder_entries(drawn.folder), (std::vector<std::string>{"m.json"}));
}
