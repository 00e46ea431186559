// phasediagram-map asked about one alloy, as a user asks: points, the
// equilibrium path and the Scheil path, in kelvin or Celsius, mole fraction or
// weight percent, and the questions it refuses.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using testing::HasSubstr;

const std::string kPbSn = std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/pb-sn-eutectic.txt";

e2e::ProgramRun run_map(std::vector<std::string> arguments, const std::filesystem::path& folder) {
  e2e::RunOptions options;
  options.executable = PHASEDIAGRAM_MAP_EXE;
  options.arguments = std::move(arguments);
  options.folder = folder;
  return e2e::run_program("", options);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

TEST(MapQuestions, AnAlloyOf40PercentTinAt200CelsiusInText) {
  e2e::TempFolder folder;
  const auto result = run_map(
      {kPbSn, "--names", "L,Pb,Sn", "--celsius", "--wt", "--masses", "207.2,118.71", "--at", "200,40"}, folder.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "At 200 °C, wt% B = 40: two phases, Pb + L\n"
            "  phase       wt% B         amount       G             H             S           Cp\n"
            "  Pb          17.8986656    0.361397116  -1869.70322   -4090.7388    -4.694147   0\n"
            "  L           55.6096488    0.638602884  -1370.59957   1076.67896    5.17231     0\n"
            "  mixture     40            1            -1550.97419   -790.810912   1.606601    38.74237\n"
            "  mu_A = -2204.78901 J/mol, a_A = 0.73849265 (pure A as Pb)\n"
            "  mu_B = -989.094184 J/mol, a_B = 0.87069584 (pure B as Sn)\n"
            "\n"
            "G and H in J/mol, S and Cp in J/(mol·K), amounts in moles per mole of alloy. The mixture's Cp\n"
            "is dH/dT along the equilibrium: in a two-phase field it holds the heat of the changing amounts.\n");
  EXPECT_EQ(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator());
}

TEST(MapQuestions, PointsAsCsvAndJsonWithChosenReferences) {
  e2e::TempFolder folder;
  const auto result = run_map({kPbSn, "--names", "L,Pb,Sn", "--at", "473.15,0.4", "--at", "454.33563826459346,0.5",
                               "--reference", "L,3", "--csv", "points.csv", "--json", "points.json"},
                              folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const std::vector<std::string> csv = lines_of(*e2e::read_file(folder.path() / "points.csv"));
  ASSERT_EQ(csv.size(), 1u + 3u + 4u);
  EXPECT_EQ(csv[0], "T,x,phase,x_phase,amount,G,H,S,Cp,mu_A,mu_B,a_A,a_B,reference_A,reference_B,invariant");
  EXPECT_THAT(csv[1], testing::MatchesRegex("473\\.15,0\\.4,Pb,0\\.2756[0-9]*,0\\.6970[0-9]*,.*,L,Sn,"));
  EXPECT_THAT(csv[3], testing::StartsWith("473.15,0.4,mixture,0.4,1,"));
  // On the eutectic the amounts, and the mixture's H, S and Cp, are left open.
  EXPECT_THAT(csv[5], testing::MatchesRegex("454\\.33563826459346,0\\.5,L,0\\.7485[0-9]*,,.*,L,Sn,eutectic"));
  EXPECT_THAT(csv[7], testing::MatchesRegex("454\\.33563826459346,0\\.5,mixture,0\\.5,1,-[0-9.]*,,,,.*"));
  const std::string json = *e2e::read_file(folder.path() / "points.json");
  EXPECT_THAT(json, HasSubstr("\"format\":\"phasediagram-map points\""));
  EXPECT_THAT(json, HasSubstr("\"invariant\":\"eutectic\""));
  EXPECT_THAT(json, HasSubstr("\"amount\":null"));
  EXPECT_THAT(json, HasSubstr("\"reference\":{\"A\":1,\"B\":3}"));
}

TEST(MapQuestions, PathsAsTablesInCelsiusAndWeightPercent) {
  e2e::TempFolder folder;
  const auto fractions =
      run_map({kPbSn, "--names", "L,Pb,Sn", "--fractions", "0.4", "--step", "5", "--csv", "-"}, folder.path());
  ASSERT_EQ(fractions.status, 0) << fractions.err;
  const std::vector<std::string> rows = lines_of(fractions.out);
  EXPECT_EQ(rows[0], "T,phase,x_phase,amount,invariant");
  EXPECT_THAT(rows[1], testing::MatchesRegex("400,Pb,0\\.2506[0-9]*,0\\.797[0-9]*,"));
  EXPECT_THAT(fractions.out, testing::ContainsRegex("\n454\\.33563826459346,L,0\\.7485[0-9]*,,eutectic\n"));
  EXPECT_EQ(rows.back(), "610,L,0.4,1,");

  const auto scheil = run_map(
      {kPbSn, "--names", "L,Pb,Sn", "--scheil", "10", "--celsius", "--wt", "--masses", "207.2,118.71", "--csv", "-"},
      folder.path());
  ASSERT_EQ(scheil.status, 0) << scheil.err;
  const std::vector<std::string> steps = lines_of(scheil.out);
  EXPECT_EQ(steps[0], "T_C,w_liquid,solid_fraction,solid_phase,rest_freezes");
  EXPECT_EQ(steps[1], "336.85,10,0,,0");
  EXPECT_THAT(steps.back(), testing::MatchesRegex("181\\.1856382645934[0-9]*,63\\.0[0-9]*,1,,1"));

  const auto tielines =
      run_map({kPbSn, "--celsius", "--from", "150", "--to", "150", "--wt", "--masses", "207.2,118.71"}, folder.path());
  EXPECT_THAT(tielines.out, testing::MatchesRegex("T_C,phase_a,w_a,phase_b,w_b\n150,2,[0-9.]*,3,9[0-9.]*\n"));
}

TEST(MapQuestions, QuestionsThatCannotBeAnsweredWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--at", "700,0.4"}, "--at 700,0.4: 700 K is outside the map's range, 400 to 610 K"},
      {{"--at", "100,0.4", "--celsius"}, "--at 100,0.4: 100 °C is outside the map's range, 126.85 to 336.85 °C"},
      {{"--at", "450,-0.1"}, "--at 450,-0.1: the composition -0.1 x(B) is outside 0 to 1"},
      {{"--at", "450,101", "--wt", "--masses", "207.2,118.71"},
       "--at 450,101: the composition 101 wt% B is outside 0 to 100"},
      {{"--at", "450"}, "--at 450: give T,x: a temperature and a composition"},
      {{"--at", "450,x"}, "--at 450,x: \"x\" is not a number"},
      {{"--at", "450,0.4", "--reference", "L,Sn"},
       "--reference: no phase is named \"L\" (give a name from --names, or a number from 1 to 3)"},
      {{"--at", "450,0.4", "--reference", "1"}, "--reference 1: give PHASE_A,PHASE_B"},
      {{"--reference", "1,2"}, "--reference goes with --at"},
      {{"--fractions", "2"}, "--fractions: the composition 2 x(B) is outside 0 to 1"},
      {{"--scheil", "0.2", "--at", "450,0.4"},
       "--at, --fractions and --scheil are separate questions: ask one at a time"},
      {{"--scheil", "0.2", "--json", "out.json"}, "--json answers --at; the paths are tables: --csv FILE"},
      {{"--at", "450,0.4", "--wt"}, "--wt needs the molar masses: --masses MA,MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    e2e::TempFolder folder;
    std::vector<std::string> arguments = {kPbSn, "--csv", "out.csv", "--invariants", "inv.csv"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto result = run_map(arguments, folder.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "phasediagram-map: " + c.message + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator());
  }
}

}  // namespace
