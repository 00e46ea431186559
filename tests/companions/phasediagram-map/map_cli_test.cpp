// phasediagram-map run as a user runs it, in a temporary folder: its tables,
// its check of the program's rows, and its errors.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "map_run.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Built from the PHASEDIAGRAM_SOURCE_DIR macro and ending in a slash, so an example's file name
// can be appended directly.
const std::string kExamples = std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/";

using e2e::run_map;

// A results file row as the program writes it: 15-byte fields, CR LF.
std::string field(const char* text) {
  // Pads on the right to a 15-byte field. For example, "   1000.000" is 11 characters, so 4 spaces
  // follow. The text must be at most 15 characters long.
  std::string f = text;
  return f + std::string(15 - f.size(), ' ');
}

// With no output option the tie-lines go to standard output as CSV. The grid 1100 to 1101.5 at
// step 0.5 gives exactly four rows, at 1100, 1100.5, 1101 and 1101.5.
TEST(MapCli, TieLinesAsCsvOnStandardOutputByDefault) {
  e2e::TempFolder folder;
  const auto result =
      run_map({kExamples + "ideal-lens.txt", "--from", "1100", "--to", "1101.5", "--step", "0.5"}, folder.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Only the first row is pinned closely. Its two compositions add to 1 (0.4726910567998… +
  // 0.527308943200… ≈ 1); the later rows only need the right shape.
  EXPECT_THAT(result.out, testing::MatchesRegex("T,phase_a,x_a,phase_b,x_b\n"
                                                "1100,1,0\\.4726910567998[0-9]*,2,0\\.527308943200[0-9]*\n"
                                                "1100\\.5,1,0\\.47[0-9]*,2,0\\.52[0-9]*\n"
                                                "1101,1,[0-9.]*,2,[0-9.]*\n"
                                                "1101\\.5,1,[0-9.]*,2,[0-9.]*\n"));
}

TEST(MapCli, NamedPhasesInTheTablesAndTheJsonDocument) {
  e2e::TempFolder folder;
  // --names turns phase numbers into names in every table. "-" sends the invariants to standard
  // output, while the tie-lines and the JSON go to files in the folder.
  const auto result = run_map({kExamples + "one-fcc-eutectic.txt", "--names", "L,fcc", "--from", "1000", "--to", "1000",
                               "--csv", "ties.csv", "--invariants", "-", "--json", "map.json"},
                              folder.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, testing::MatchesRegex("T,kind,phases,compositions\n"));  // no invariant at one temperature
  const auto ties = e2e::read_file(folder.path() / "ties.csv");
  ASSERT_TRUE(ties);
  // Both ends of the tie-line carry the same name, fcc. A tie-line may join two compositions of
  // one phase, here 0.10 and 0.96 at 1000 K.
  EXPECT_THAT(*ties, testing::MatchesRegex("T,phase_a,x_a,phase_b,x_b\n1000,fcc,0\\.10[0-9]*,fcc,0\\.96[0-9]*\n"));
  const auto json = e2e::read_file(folder.path() / "map.json");
  ASSERT_TRUE(json);
  EXPECT_THAT(*json, HasSubstr("\"format\":\"phasediagram-map\""));
  EXPECT_THAT(*json, HasSubstr("\"name\":\"fcc\""));

  // Without --from and --to the whole default range is mapped, so invariants appear. The eutectic
  // lists three phases and three compositions separated by semicolons, and the two meltings sit at
  // compositions 0 and 1.
  const auto invariants =
      run_map({kExamples + "one-fcc-eutectic.txt", "--names", "L,fcc", "--invariants", "-"}, folder.path());
  EXPECT_THAT(invariants.out,
              testing::MatchesRegex("T,kind,phases,compositions\n"
                                    "1053\\.7[0-9]*,eutectic,fcc;L;fcc,0\\.12[0-9]*;0\\.39[0-9]*;0\\.95[0-9]*\n"
                                    "1234\\.9[0-9]*,melting,fcc;L,0;0\n"
                                    "1357\\.9[0-9]*,melting,fcc;L,1;1\n"));
}

// Compared byte for byte, so any change in the number formatting or layout of --show breaks this
// test. The grid line reflects --step 0.25, and the range comes from the answer file.
TEST(MapCli, ShowPrintsTheSystemAsRead) {
  e2e::TempFolder folder;
  const auto result =
      run_map({kExamples + "cu-ni-lens.txt", "--show", "--liquid", "none", "--step", "0.25"}, folder.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "2 phases (energies J/mol, T in K)\n"
            "phase 1\n"
            "  G(A) = 0 + 0·T\n"
            "  G(B) = 0 + 0·T\n"
            "  L1   = 11000 + 0·T\n"
            "  L2   = 0 + 0·T\n"
            "  L3   = 0 + 0·T\n"
            "phase 2\n"
            "  G(A) = -13260 + 9.7644·T\n"
            "  G(B) = -17480 + 10.1157·T\n"
            "  L1   = 10000 + 0·T\n"
            "  L2   = 0 + 0·T\n"
            "  L3   = 0 + 0·T\n"
            "temperature range 1350 to 1735 K\n"
            "grid 1350 to 1735 K, step 0.25 K\n");
}

TEST(MapCli, CheckAgreesWithTheProgramOnTheIdealLens) {
  e2e::TempFolder folder;
  // The program writes its rows into work as data.txt. The map is then run in that same folder so
  // that "--check data.txt" finds them.
  std::filesystem::create_directories(folder.path() / "work");
  e2e::RunOptions program;
  program.folder = folder.path() / "work";
  program.arguments = {"--seed", "43200"};  // restarts near the melting points follow the clock
  // run_program is given the example's text as its input; its status must be 0, or there are no
  // rows to check.
  const auto rows = e2e::run_program(*e2e::read_file(kExamples + "ideal-lens.txt"), program);
  ASSERT_EQ(rows.status, 0);
  const auto result = run_map({kExamples + "ideal-lens.txt", "--check", "data.txt"}, folder.path() / "work");
  EXPECT_EQ(result.status, 0);
  // Every row agrees and nothing is out of place or missed, so the status is 0. A status of 1 is
  // kept for rows that differ.
  EXPECT_EQ(result.out,
            "checked 221 rows: 221 agree, 0 differ; tie-lines 199 stable, 0 metastable, 0 out of place, 0 missed\n");
}

TEST(MapCli, CheckNamesEachRowThatDiffers) {
  e2e::TempFolder folder;
  const auto result =
      run_map({kExamples + "one-fcc-eutectic.txt", "--check", "data.txt"}, folder.path(),
              [](const std::filesystem::path& work) {
                e2e::write_file(work / "data.txt", field("   1000.000") + field("  0.3000000") + field("  0.6000000") +
                                                       "\r\n" + field("   1400.000") + "\r\n");
              });
  // Status 1 means the rows and the map disagree. It is distinct from 2, used for errors, and 3,
  // used for an incomplete map.
  EXPECT_EQ(result.status, 1);
  // The differing row is named with its temperature. The claimed tie-line is out of place, and the
  // map's own tie-line at that temperature is reported as missed. The 1400 K row counts as
  // agreeing.
  EXPECT_EQ(result.out,
            "1000 K: 0.3 0.6 out of place; missed phase 2 0.1030485 + phase 2 0.9663343\n"
            "checked 2 rows: 1 agree, 1 differ; tie-lines 0 stable, 0 metastable, 1 out of place, 1 missed\n");
}

// Two solids of one shape, 1 J/mol·K apart in entropy at both ends, swap at
// every composition at once at 1000.5 K: a change with no single point to
// solve for. The map is written whole, the change given with its bracket and
// named on standard error, and the status tells that the map is incomplete.
TEST(MapCli, AnUnsolvedChangeIsReportedWithItsBracketAndStatus3) {
  e2e::TempFolder folder;
  const auto result = run_map({"answers.txt", "--invariants", "inv.csv", "--json", "map.json"}, folder.path(),
                              [](const std::filesystem::path& work) {
                                e2e::write_file(work / "answers.txt",
                                                "3\n0 0\n0 0\n-20000 10\n-24000 12\n-21000.5 11\n-25000.5 13\n"
                                                "0 0\n0 0\n0 0\n5000 0\n0 0\n0 0\n5000 0\n0 0\n0 0\n998 1003\n");
                              });
  // Standard output stays empty because every table is sent to a file. Only the warning goes to
  // standard error.
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(result.err, testing::MatchesRegex("phasediagram-map: warning: a change of phases 2;3 between "
                                                "1000\\.49999[0-9]* and 1000\\.5[0-9]* K was not solved\n"));
  const auto invariants = e2e::read_file(folder.path() / "inv.csv");
  ASSERT_TRUE(invariants);
  // The unsolved change puts both ends of its bracket in the T field, joined by ';', and leaves
  // the compositions empty. The allotropic swaps are still listed at compositions 0 and 1.
  EXPECT_THAT(*invariants, testing::MatchesRegex("T,kind,phases,compositions\n"
                                                 "1000\\.49999[0-9]*;1000\\.5[0-9]*,unsolved,2;3,\n"
                                                 "1000\\.5,allotropic,3;2,0;0\n"
                                                 "1000\\.5,allotropic,3;2,1;1\n"));
  const auto json = e2e::read_file(folder.path() / "map.json");
  ASSERT_TRUE(json);
  // In JSON the unsolved change has a null T, and its bracket is a two-element array.
  EXPECT_THAT(*json, testing::ContainsRegex("\\{\"T\":null,\"bracket\":\\[1000\\.49999[0-9]*,1000\\.5[0-9]*\\],"
                                            "\"compositions\":\\[\\],\"kind\":\"unsolved\",\"phases\":\\[2,3\\]\\}"));
}

TEST(MapCli, ErrorsNameTheProblemAndWriteNothing) {
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::string answers;  // written to answers.txt unless empty
    std::string rows;     // written to data.txt unless empty
    std::string message;
  };
  // The example's text is reused as answers.txt for the option errors, so the answers parse and
  // only the option under test can fail.
  const std::string lens = *e2e::read_file(kExamples + "ideal-lens.txt");
  // The last case fixes only the "data.txt:1: " prefix, since messages are matched with
  // StartsWith.
  const Case cases[] = {
      {"no such answer file",
       {"missing.txt"},
       "",
       "",
       "phasediagram-map: missing.txt: cannot be read: No such file or directory\n"},
      {"malformed answer",
       {"answers.txt"},
       "2\n0 0\n0 zero\n",
       "",
       "phasediagram-map: answers.txt:3: phase 1 G(B): malformed value\n"},
      {"answers end early",
       {"answers.txt"},
       "1\n0 0\n",
       "",
       "phasediagram-map: answers.txt:2: the answers end before phase 1 G(B) is given\n"},
      {"unknown option", {"answers.txt", "--colour"}, lens, "", "phasediagram-map: unknown option --colour\n"},
      {"step not a number",
       {"answers.txt", "--step", "fine"},
       lens,
       "",
       "phasediagram-map: --step: \"fine\" is not a number\n"},
      {"step zero", {"answers.txt", "--step=0"}, lens, "", "phasediagram-map: --step must be above 0\n"},
      {"step without its value",
       {"answers.txt", "--step"},
       lens,
       "",
       "phasediagram-map: option --step needs a value\n"},
      {"unknown option with a value",
       {"answers.txt", "--colour=red"},
       lens,
       "",
       "phasediagram-map: unknown option --colour\n"},
      {"two answer files",
       {"answers.txt", "other.txt"},
       lens,
       "",
       "phasediagram-map: one answer file only, but other.txt is a second\n"},
      {"three masses",
       {"answers.txt", "--wt", "--masses", "1,2,3"},
       lens,
       "",
       "phasediagram-map: --masses takes two molar masses in g/mol, as 207.2,118.71\n"},
      {"a mass that is no number",
       {"answers.txt", "--wt", "--masses", "207.2, lead"},
       lens,
       "",
       "phasediagram-map: --masses: \"lead\" is not a number\n"},
      {"a mass of zero",
       {"answers.txt", "--wt", "--masses", "0,118.71"},
       lens,
       "",
       "phasediagram-map: --masses: both molar masses must be above 0\n"},
      {"grid too large",
       {"answers.txt", "--step", "0.001"},
       lens,
       "",
       "phasediagram-map: answers.txt:12: the grid from 990 to 1210 K at step 0.001 K holds 220001 temperatures; at "
       "most 100000 are mapped\n"},
      {"grid at 0 K",
       {"answers.txt", "--from", "0"},
       lens,
       "",
       "phasediagram-map: answers.txt:12: the grid from 0 to 1210 K at step 1 K reaches 0 K or below\n"},
      {"names for too few",
       {"answers.txt", "--names", "L"},
       lens,
       "",
       "phasediagram-map: --names gives 1 names for 2 phases\n"},
      {"liquid out of range",
       {"answers.txt", "--liquid", "3"},
       lens,
       "",
       "phasediagram-map: --liquid: \"3\" is not a phase number from 1 to 2\n"},
      {"malformed rows",
       {"answers.txt", "--check", "data.txt", "--csv", "out.csv"},
       lens,
       "   1000.000    x\r\n",
       "phasediagram-map: data.txt:1: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case keeps one case's files from being seen by the next.
    e2e::TempFolder folder;
    const auto result = run_map(c.arguments, folder.path(), [&](const std::filesystem::path& work) {
      // Files are written only when their text is non-empty. This is how "no such answer file"
      // runs in a folder without answers.txt.
      if (!c.answers.empty()) e2e::write_file(work / "answers.txt", c.answers);
      if (!c.rows.empty()) e2e::write_file(work / "data.txt", c.rows);
    });
    // Every error gives status 2 and writes nothing to standard output.
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, StartsWith(c.message));
    EXPECT_EQ(result.out, "");
    // Only the malformed-rows case asks for out.csv. Its absence shows the error stops the run
    // before any table is written.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.csv"));
  }
}

}  // namespace
