// phasediagram-map --all-pairs on a database of three elements, run as a user
// runs it in a temporary folder: the files of every pair and the index, the
// same for any number of threads, and every refusal with what stays on disk.
// The suite's name puts the runs of several jobs under ThreadSanitizer in CI.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "map_run.h"
#include "source_file.h"

namespace {

namespace fs = std::filesystem;
using e2e::run_map;

// A and B form a eutectic; C has no energy in either phase, so neither A-C
// nor B-C has a phase to map.
const char* const kThreeElements = R"($ A-B maps, A-C and B-C have no phase
 ELEMENT /- ELECTRON_GAS 0 0 0 !
 ELEMENT VA VACUUM 0 0 0 !
 ELEMENT A FCC_A1 10 0 0 !
 ELEMENT B FCC_A1 20 0 0 !
 ELEMENT C FCC_A1 30 0 0 !
 PHASE LIQUID:L % 1 1 !
 CONSTITUENT LIQUID:L :A,B,C : !
 PARAMETER G(LIQUID,A;0) 300 10000-10*T; 3000 N !
 PARAMETER G(LIQUID,B;0) 300 8000-10*T; 3000 N !
 PARAMETER G(LIQUID,A,B;0) 300 -5000; 3000 N !
 PHASE FCC_A1 % 1 1 !
 CONSTITUENT FCC_A1 :A,B,C : !
 PARAMETER G(FCC_A1,A;0) 300 0; 3000 N !
 PARAMETER G(FCC_A1,B;0) 300 0; 3000 N !
 PARAMETER G(FCC_A1,A,B;0) 300 20000; 3000 N !
)";

const std::string kNoPhaseReasons =
    " (LIQUID: has no Gibbs energy for its end member C; FCC_A1: has no Gibbs energy for its end member C)";

const std::string kIndex =
    "pair,phases,invariants,status,message\n"
    "A-B,LIQUID;FCC_A1,3,ok,\n"
    "A-C,,0,failed,no phase of the database takes A-C" +
    kNoPhaseReasons +
    "\n"
    "B-C,,0,failed,no phase of the database takes B-C" +
    kNoPhaseReasons + "\n";

const std::string kPairFailures = "phasediagram-map: A-C: no phase of the database takes A-C" + kNoPhaseReasons +
                                  "\n"
                                  "phasediagram-map: B-C: no phase of the database takes B-C" +
                                  kNoPhaseReasons + "\n";

void write_database(const fs::path& work) { e2e::write_file(work / "abc.tdb", kThreeElements); }

std::string file(const fs::path& path) { return e2e::read_file(path).value_or("<missing>"); }

TEST(AllPairs, EveryPairMappedAsOnePairIsAndIndexedTheSameForOneAndTwoJobs) {
  e2e::TempFolder folder;
  const std::vector<std::string> pair_files = {"A-B-invariants.csv", "A-B.json", "A-B.png", "index.csv"};
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const std::string out = std::string("jobs-") + jobs;
    const auto run = run_map({"abc.tdb", "--all-pairs", out + "/maps", "--step", "20", "--jobs", jobs}, folder.path(),
                             write_database);
    EXPECT_EQ(run.err, kPairFailures);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(e2e::folder_entries(folder.path() / out / "maps"), pair_files);
    EXPECT_EQ(file(folder.path() / out / "maps/index.csv"), kIndex);
  }
  for (const std::string& name : pair_files)
    EXPECT_EQ(file(folder.path() / "jobs-1/maps" / name), file(folder.path() / "jobs-2/maps" / name)) << name;
  EXPECT_EQ(file(folder.path() / "jobs-1/maps/A-B.png").substr(1, 3), "PNG");

  const auto one = run_map(
      {"abc.tdb", "--elements", "A,B", "--step", "20", "--json", "ab.json", "--invariants", "ab.csv"}, folder.path());
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(file(folder.path() / "jobs-1/maps/A-B.json"), file(folder.path() / "ab.json"));
  EXPECT_EQ(file(folder.path() / "jobs-1/maps/A-B-invariants.csv"), file(folder.path() / "ab.csv"));
}

// Machines that share the pairs write index lines that the whole index holds.
TEST(AllPairs, OnlyThePairsNamedAreMappedAsTheWholeIndexNamesThem) {
  e2e::TempFolder folder;
  const auto run = run_map({"abc.tdb", "--all-pairs", "maps", "--step", "20", "--pairs", "c-b,A-B,b-a"}, folder.path(),
                           write_database);
  EXPECT_EQ(run.err, "phasediagram-map: B-C: no phase of the database takes B-C" + kNoPhaseReasons + "\n");
  EXPECT_EQ(run.status, 3);
  std::string index = kIndex;
  index.erase(index.find("A-C,"), index.find("B-C,") - index.find("A-C,"));
  EXPECT_EQ(file(folder.path() / "maps/index.csv"), index);
}

TEST(AllPairs, ADatabaseWhosePairsAllMapEndsWithStatusZero) {
  e2e::TempFolder folder;
  const auto run = run_map({std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/databases/pbsn.tdb", "--all-pairs",
                            "maps", "--step", "25", "--celsius"},
                           folder.path());
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(e2e::folder_entries(folder.path() / "maps"),
            (std::vector<std::string>{"PB-SN-invariants.csv", "PB-SN.json", "PB-SN.png", "index.csv"}));
  EXPECT_EQ(file(folder.path() / "maps/PB-SN-invariants.csv").substr(0, 27), "T_C,kind,phases,composition");
  EXPECT_TRUE(file(folder.path() / "maps/index.csv").starts_with("pair,phases,invariants,status,message\nPB-SN,"));
}

TEST(AllPairs, WithoutThePlottingProgramTheMapsAreWrittenWithoutPictures) {
  e2e::TempFolder folder;
  // A copy of the map alone in a folder has no plotting program beside it.
  fs::copy_file(PHASEDIAGRAM_MAP_EXE, folder.path() / "phasediagram-map");
  e2e::RunOptions options;
  options.executable = (folder.path() / "phasediagram-map").string();
  options.arguments = {"abc.tdb", "--all-pairs", "maps", "--step", "20", "--jobs", "2"};
  options.folder = folder.path();
  options.prepare = write_database;
  const auto run = e2e::run_program("", options);
  EXPECT_EQ(run.err,
            "phasediagram-map: phasediagram-plot is not beside this program: the maps are written without pictures\n" +
                kPairFailures);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(e2e::folder_entries(folder.path() / "maps"),
            (std::vector<std::string>{"A-B-invariants.csv", "A-B.json", "index.csv"}));
  EXPECT_EQ(file(folder.path() / "maps/index.csv"), kIndex);
}

TEST(AllPairs, AOnePhasePairIsMappedButNotDrawn) {
  e2e::TempFolder folder;
  const auto run =
      run_map({"abc.tdb", "--all-pairs", "maps", "--step", "50", "--phases", "liquid"}, folder.path(), write_database);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(e2e::folder_entries(folder.path() / "maps"),
            (std::vector<std::string>{"A-B-invariants.csv", "A-B.json", "index.csv"}));
  EXPECT_TRUE(file(folder.path() / "maps/index.csv")
                  .starts_with("pair,phases,invariants,status,message\n"
                               "A-B,LIQUID,0,ok,\"no picture: one phase throughout, no boundary to draw\"\n"));
}

TEST(AllPairs, APairWhoseFilesCannotBeWrittenFailsWithTheReason) {
  struct Case {
    const char* in_the_way;  // a folder where the pair writes this file
    std::string message;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      // The JSON and the invariants are written together or not at all.
      {"A-B.json", "maps/A-B.json: cannot be written: Is a directory", {"A-B.json", "index.csv"}},
      {"A-B.png",
       "no picture: phasediagram-plot ended with status 1: cannot write maps/A-B.png: Is a directory",
       {"A-B-invariants.csv", "A-B.json", "A-B.png", "index.csv"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_the_way);
    e2e::TempFolder folder;
    const auto run = run_map({"abc.tdb", "--all-pairs", "maps", "--step", "20", "--pairs", "A-B"}, folder.path(),
                             [&](const fs::path& work) {
                               write_database(work);
                               fs::create_directories(work / "maps" / c.in_the_way);
                             });
    EXPECT_EQ(run.err, "phasediagram-map: A-B: " + c.message + "\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(e2e::folder_entries(folder.path() / "maps"), c.left);
    EXPECT_EQ(file(folder.path() / "maps/index.csv"),
              "pair,phases,invariants,status,message\nA-B,LIQUID;FCC_A1,3,failed," + c.message + "\n");
  }
}

TEST(AllPairs, OptionsThatDoNotApplyAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string err;
  };
  const std::string one_pair =
      "phasediagram-map: --all-pairs writes every pair's files into its folder: not with --elements, --show, --csv, "
      "--invariants or --json\n";
  const std::string answer_file_only =
      "phasediagram-map: --all-pairs maps a database: --check, --names, --liquid, --masses, --at, --activities, "
      "--fractions, --scheil and --liquidus do not apply\n";
  const Case cases[] = {
      {"one pair's elements", {"abc.tdb", "--all-pairs", "maps", "--elements", "A,B"}, one_pair},
      {"one pair's JSON", {"abc.tdb", "--all-pairs", "maps", "--json", "m.json"}, one_pair},
      {"masses", {"abc.tdb", "--all-pairs", "maps", "--masses", "1,2"}, answer_file_only},
      {"a question", {"abc.tdb", "--all-pairs", "maps", "--at", "500,0.5"}, answer_file_only},
      {"no jobs",
       {"abc.tdb", "--all-pairs", "maps", "--jobs", "0"},
       "phasediagram-map: --jobs: \"0\" is not a whole number from 1 to 1024\n"},
      {"more jobs than the program's threads",
       {"abc.tdb", "--all-pairs", "maps", "--jobs", "1025"},
       "phasediagram-map: --jobs: \"1025\" is not a whole number from 1 to 1024\n"},
      {"no time for a pair",
       {"abc.tdb", "--all-pairs", "maps", "--pair-seconds", "0"},
       "phasediagram-map: --pair-seconds must be above 0 and at most 604800\n"},
      {"jobs alone",
       {"abc.tdb", "--elements", "A,B", "--jobs", "2"},
       "phasediagram-map: --jobs, --pairs and --pair-seconds apply to --all-pairs\n"},
      {"no such pair",
       {"abc.tdb", "--all-pairs", "maps", "--pairs", "A-B,A-D"},
       "phasediagram-map: --pairs: \"A-D\" is no pair A-B of the database's elements\n"},
      {"an element paired with itself",
       {"abc.tdb", "--all-pairs", "maps", "--pairs", "a-a"},
       "phasediagram-map: --pairs: \"A-A\" is no pair A-B of the database's elements\n"},
      {"a phase of no pair",
       {"abc.tdb", "--all-pairs", "maps", "--phases", "LIQUID,BCC_A2"},
       "phasediagram-map: abc.tdb: phase BCC_A2 is not in the database\n"},
      {"an answer file",
       {"lens.txt", "--all-pairs", "maps"},
       "phasediagram-map: --all-pairs maps a database, but lens.txt is an answer file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempFolder folder;
    const auto run = run_map(c.arguments, folder.path(), [](const fs::path& work) {
      write_database(work);
      e2e::write_file(work / "lens.txt", test_support::source_file("examples/ideal-lens.txt"));
    });
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(e2e::folder_entries(folder.path()), (std::vector<std::string>{"abc.tdb", "lens.txt"}));
  }
}

TEST(AllPairs, AFolderThatCannotBeWrittenEndsWithStatusOneAndKeepsItsIndex) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    std::string folder;
    std::string err;
    std::vector<std::string> left;  // in the folder
  };
  const Case cases[] = {
      {"read-only folder",
       [](const fs::path& work) {
         fs::create_directory(work / "maps");
         e2e::write_file(work / "maps/index.csv", "an older index\n");
         e2e::make_read_only(work / "maps");
       },
       "maps",
       "phasediagram-map: maps: cannot be written: Permission denied\n",
       {"index.csv"}},
      {"folder in a read-only one",
       [](const fs::path& work) {
         fs::create_directory(work / "locked");
         e2e::make_read_only(work / "locked");
       },
       "locked/maps",
       "phasediagram-map: locked/maps: cannot be made: Permission denied\n",
       {}},
      // Without an index that says what is in the folder, nothing is mapped.
      {"index that is a folder",
       [](const fs::path& work) {
         fs::create_directories(work / "maps/index.csv");
         fs::permissions(work / "maps", fs::perms::all);
       },
       "maps",
       "phasediagram-map: maps/index.csv: cannot be written: Is a directory\n",
       {"index.csv"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempFolder folder;
    e2e::RunOptions options;
    options.executable = PHASEDIAGRAM_MAP_EXE;
    options.arguments = {"abc.tdb", "--all-pairs", c.folder, "--step", "20", "--jobs", "2"};
    options.folder = folder.path();
    options.unprivileged = true;
    options.prepare = [&](const fs::path& work) {
      write_database(work);
      c.prepare(work);
    };
    const auto run = e2e::run_program("", options);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 1);
    const fs::path written = folder.path() / c.folder;
    fs::permissions(written.parent_path(), fs::perms::owner_all, fs::perm_options::add);
    if (fs::exists(written)) fs::permissions(written, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(fs::exists(written) ? e2e::folder_entries(written) : std::vector<std::string>{}, c.left);
    if (c.left == std::vector<std::string>{"index.csv"} && fs::is_regular_file(written / "index.csv")) {
      EXPECT_EQ(file(written / "index.csv"), "an older index\n");
    }
  }
}

}  // namespace
