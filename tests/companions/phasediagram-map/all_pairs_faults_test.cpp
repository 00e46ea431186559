// phasediagram-map --all-pairs given a stranger's database and a hostile run:
// names that would lead out of the folder, a pair that takes too long, a run
// ended by a signal or by a closed pipe, two runs into one folder, files an
// earlier run left. Each case checks the report, the exit status and exactly
// what stays on disk.
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "map_run.h"
#include "source_file.h"

namespace {

namespace fs = std::filesystem;
using e2e::run_map;

// The eutectic A-B, and a third element named by the case that no phase
// holds.
std::string database_with(const std::string& third) {
  return test_support::source_file("tests/fixtures/ab-eutectic.tdb") + " ELEMENT " + third + " FCC_A1 30 0 0 !\n";
}

const std::string kHeader = "pair,phases,invariants,status,message\n";
const std::string kAB = "A-B,LIQUID;FCC_A1,3,ok,\n";
const std::vector<std::string> kABFiles = {"A-B-invariants.csv", "A-B.json", "A-B.png"};

std::string file(const fs::path& path) { return e2e::read_file(path).value_or("<missing>"); }

std::vector<std::string> with(std::vector<std::string> names, const std::vector<std::string>& more) {
  names.insert(names.end(), more.begin(), more.end());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AllPairsFaults, NamesThatCannotNameAFileFailTheirPairsAndNothingIsWrittenOutsideTheFolder) {
  struct Case {
    std::string element;
    std::string quoted;  // the pair's names as the index quotes them
  };
  const Case cases[] = {
      {"../ESCAPE", "A-../ESCAPE"}, {"/ABSOLUTE", "A-/ABSOLUTE"}, {"X,Y", "\"A-X,Y\""},
      {"X\"Y", "\"A-X\"\"Y\""},     {"-OPTION", "A--OPTION"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    e2e::TempFolder folder;
    const auto run = run_map({"db.tdb", "--all-pairs", "maps", "--step", "20"}, folder.path(),
                             [&](const fs::path& work) { e2e::write_file(work / "db.tdb", database_with(c.element)); });
    std::string why;  // as the index quotes it
    for (const char k :
         "the element name \"" + c.element + "\" cannot be part of a file name: only letters, digits and _ can")
      why += k == '"' ? std::string("\"\"") : std::string(1, k);
    const std::string quoted_b = c.quoted.starts_with("\"") ? "\"B" + c.quoted.substr(2) : "B" + c.quoted.substr(1);
    EXPECT_EQ(file(folder.path() / "maps/index.csv"),
              kHeader + kAB + c.quoted + ",,0,failed,\"" + why + "\"\n" + quoted_b + ",,0,failed,\"" + why + "\"\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("A-" + c.element + ": the element name"), std::string::npos) << run.err;
    EXPECT_EQ(e2e::folder_entries(folder.path()), (std::vector<std::string>{"db.tdb", "maps"}));
    EXPECT_EQ(e2e::folder_entries(folder.path() / "maps"), with(kABFiles, {"index.csv"}));
  }
}

// A pair past its time, or every pair of a run ended by a signal, is stopped
// with its picture's drawing; the index says which, and no temporary file or
// earlier file of the pair stays.
TEST(AllPairsFaults, APairPastItsTimeOrARunEndedBySignalLeavesAnIndexThatSaysSo) {
  struct Case {
    const char* name;
    std::string setup;  // shell commands before the run
    std::vector<std::string> options;
    std::string status_and_message;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"time limit",
       ":",
       {"--pair-seconds", "0.2"},
       "failed,time limit: not mapped within 0.2 s",
       "phasediagram-map: A-B: time limit: not mapped within 0.2 s\n",
       3},
      {"SIGTERM",
       "(sleep 1; kill -TERM $$) & :",
       {},
       "interrupted,",
       "phasediagram-map: interrupted by signal 15: the index gives every pair not mapped as interrupted\n",
       -1},
      {"SIGINT",
       "(sleep 1; kill -INT $$) & :",
       {},
       "interrupted,",
       "phasediagram-map: interrupted by signal 2: the index gives every pair not mapped as interrupted\n",
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempFolder folder;
    e2e::RunOptions options;
    options.executable = PHASEDIAGRAM_MAP_EXE;
    // A step this fine takes far longer than the limit or the signal.
    options.arguments = {"db.tdb", "--all-pairs", "maps", "--step", "0.0101", "--pairs", "A-B"};
    options.arguments.insert(options.arguments.end(), c.options.begin(), c.options.end());
    options.folder = folder.path();
    options.prepare = [](const fs::path& work) {
      e2e::write_file(work / "db.tdb", database_with("C"));
      fs::create_directory(work / "maps");
      e2e::write_file(work / "maps/index.csv", kHeader + kAB);
      e2e::write_file(work / "maps/A-B.json", "an earlier map");
    };
    e2e::start_through_shell(options, c.setup);
    const auto run = e2e::run_program("", options);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(file(folder.path() / "maps/index.csv"), kHeader + "A-B,,0," + c.status_and_message + "\n");
    // An interrupted pair keeps what an earlier run wrote: the index no
    // longer vouches for it.
    const std::vector<std::string> left =
        c.status == 3 ? std::vector<std::string>{"index.csv"} : std::vector<std::string>{"A-B.json", "index.csv"};
    EXPECT_EQ(e2e::folder_entries(folder.path() / "maps"), left);
  }
}

TEST(AllPairsFaults, AClosedPipeOnStandardErrorEndsNoRun) {
  e2e::TempFolder folder;
  e2e::RunOptions options;
  options.executable = "/bin/sh";
  options.arguments = {"-c",
                       "{ \"$0\" \"$@\"; echo $? > status; } 2>&1 | head -c 1 > /dev/null; sleep 1",
                       PHASEDIAGRAM_MAP_EXE,
                       "db.tdb",
                       "--all-pairs",
                       "maps",
                       "--step",
                       "20",
                       "--jobs",
                       "1"};
  options.folder = folder.path();
  // Every pair but A-B fails with a message: many writes to the closed pipe.
  options.prepare = [](const fs::path& work) { e2e::write_file(work / "db.tdb", database_with("C")); };
  e2e::run_program("", options);
  EXPECT_EQ(file(folder.path() / "status"), "3\n");
  EXPECT_EQ(e2e::folder_entries(folder.path() / "maps"), with(kABFiles, {"index.csv"}));
  EXPECT_TRUE(file(folder.path() / "maps/index.csv").starts_with(kHeader + kAB + "A-C,,0,failed,"));
}

TEST(AllPairsFaults, AFolderAnotherRunHoldsIsLeftAsItIs) {
  e2e::TempFolder folder;
  fs::create_directory(folder.path() / "maps");
  e2e::write_file(folder.path() / "maps/index.csv", "another run's index\n");
  const int held = ::open((folder.path() / "maps").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const auto run = run_map({"db.tdb", "--all-pairs", "maps", "--step", "20"}, folder.path(),
                           [](const fs::path& work) { e2e::write_file(work / "db.tdb", database_with("C")); });
  ::close(held);
  EXPECT_EQ(run.err, "phasediagram-map: maps: another run of phasediagram-map is writing into it\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(e2e::folder_entries(folder.path() / "maps"), (std::vector<std::string>{"index.csv"}));
  EXPECT_EQ(file(folder.path() / "maps/index.csv"), "another run's index\n");
}

// A re-run removes what its pairs no longer have: the picture of a map
// without boundaries, every file of a pair that now fails.
TEST(AllPairsFaults, FilesAPairNoLongerHasAreRemoved) {
  e2e::TempFolder folder;
  const auto run = run_map({"db.tdb", "--all-pairs", "maps", "--step", "50", "--phases", "liquid"}, folder.path(),
                           [](const fs::path& work) {
                             e2e::write_file(work / "db.tdb", database_with("C"));
                             fs::create_directory(work / "maps");
                             for (const char* name : {"A-B.png", "A-C.json", "A-C-invariants.csv", "B-C.png"})
                               e2e::write_file(work / "maps" / name, "an earlier run's");
                             e2e::write_file(work / "maps/notes.txt", "the user's own");
                           });
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(e2e::folder_entries(folder.path() / "maps"),
            (std::vector<std::string>{"A-B-invariants.csv", "A-B.json", "index.csv", "notes.txt"}));
}

TEST(AllPairsFaults, AFolderNamedLikeAnOptionGetsItsPictures) {
  e2e::TempFolder folder;
  const auto run = run_map({"db.tdb", "--all-pairs", "-x", "--step", "20", "--pairs", "A-B"}, folder.path(),
                           [](const fs::path& work) { e2e::write_file(work / "db.tdb", database_with("C")); });
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(e2e::folder_entries(folder.path() / "-x"), with(kABFiles, {"index.csv"}));
}

// A phase whose model is missing makes every map it belongs to incomplete; an
// element that no phase holds leaves no diagram at all.
TEST(AllPairsFaults, MapsWithoutAMissingModelAreIncompleteAndAnElementNoPhaseHoldsFails) {
  const std::string partitioned = database_with("D") +
                                  " TYPE_DEFINITION & GES A_P_D ORD DIS_PART FCC_A1,,,!\n"
                                  " PHASE ORD %& 2 1 1 !\n CONSTITUENT ORD :A,B:A,B: !\n";
  const std::string without =
      "warning: the map is incomplete without ORD; ORD needs order-disorder partitioning with FCC_A1, which is not "
      "modelled (--phases without it maps the rest as a metastable diagram)";
  e2e::TempFolder folder;
  const auto prepare = [&](const fs::path& work) { e2e::write_file(work / "db.tdb", partitioned); };
  const auto atlas = run_map({"db.tdb", "--all-pairs", "maps", "--step", "20"}, folder.path(), prepare);
  EXPECT_EQ(atlas.status, 3);
  EXPECT_EQ(file(folder.path() / "maps/index.csv"),
            kHeader + "A-B,LIQUID;FCC_A1,3,incomplete,\"" + without +
                "\"\n"
                "A-D,,0,failed,no phase of the binary holds D: A-D has no diagram to map\n"
                "B-D,,0,failed,no phase of the binary holds D: B-D has no diagram to map\n");

  const auto one = run_map({"db.tdb", "--elements", "A,B", "--step", "20", "--json", "ab.json"}, folder.path());
  EXPECT_EQ(one.err, "phasediagram-map: " + without + "\n");
  EXPECT_EQ(one.status, 3);
  EXPECT_NE(file(folder.path() / "ab.json").find("\"left_out\":[{\"name\":\"ORD\""), std::string::npos);

  // Left out on purpose, it is a metastable diagram, and complete.
  const auto chosen =
      run_map({"db.tdb", "--elements", "A,B", "--step", "20", "--phases", "liquid,fcc_a1", "--json", "chosen.json"},
              folder.path());
  EXPECT_EQ(chosen.err, "");
  EXPECT_EQ(chosen.status, 0);
  EXPECT_EQ(file(folder.path() / "chosen.json").find("left_out"), std::string::npos);

  const auto lonely = run_map({"db.tdb", "--elements", "A,D", "--step", "20", "--json", "ad.json"}, folder.path());
  EXPECT_EQ(lonely.err, "phasediagram-map: db.tdb: no phase of the binary holds D: A-D has no diagram to map\n");
  EXPECT_EQ(lonely.status, 2);
  EXPECT_FALSE(fs::exists(folder.path() / "ad.json"));
}

}  // namespace
