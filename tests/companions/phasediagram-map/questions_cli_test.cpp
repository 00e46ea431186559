// phasediagram-map asked about one alloy, as a user asks: points, the
// equilibrium path and the Scheil path, in kelvin or Celsius, mole fraction or
// weight percent, and the questions it refuses.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using testing::HasSubstr;

// Path to the Pb-Sn example; its map range is 400 to 610 K, as the refused questions below show.
const std::string kPbSn = std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/pb-sn-eutectic.txt";

// Unlike the e2e::run_map used in the map CLI tests, this runs PHASEDIAGRAM_MAP_EXE directly with
// empty input. It writes no files beforehand, so the folder starts empty.
e2e::ProgramRun run_map(std::vector<std::string> arguments, const std::filesystem::path& folder) {
  e2e::RunOptions options;
  options.executable = PHASEDIAGRAM_MAP_EXE;
  options.arguments = std::move(arguments);
  options.folder = folder;
  return e2e::run_program("", options);
}

// Splits only on '\n' and starts with one empty line. A final newline leaves an empty last entry,
// which is dropped: "a\nb\n" gives {"a","b"}, and "" gives {} because its only entry is popped.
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
  // The amounts follow the lever rule in mass: (55.6096488 − 40)/(55.6096488 − 17.8986656) ≈
  // 0.4139 is the fraction of Pb. Pb and L together make 0.413928449 + 0.586071551 = 1.
  EXPECT_EQ(result.out,
            "At 200 °C, wt% B = 40: two phases, Pb + L\n"
            "  phase       wt% B         mass frac.   G             H             S           Cp\n"
            "  Pb          17.8986656    0.413928449  -1869.70322   -4090.7388    -4.694147   0\n"
            "  L           55.6096488    0.586071551  -1370.59957   1076.67896    5.17231     0\n"
            "  mixture     40            1            -1550.97419   -790.810912   1.606601    38.74237\n"
            "  mu_A = -2204.78901 J/mol, a_A = 0.73849265 (pure A as Pb)\n"
            "  mu_B = -989.094184 J/mol, a_B = 0.87069584 (pure B as Sn)\n"
            "\n"
            "G and H in J/mol, S and Cp in J/(mol·K), amounts as mass fraction of phase (grams per gram of alloy).\n"
            "The mixture's Cp is dH/dT along the equilibrium: in a two-phase field it holds the heat\n"
            "of the changing amounts.\n");
  // A question answered as text leaves the folder empty.
  EXPECT_EQ(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator());
}

TEST(MapQuestions, PointsAsCsvAndJsonWithChosenReferences) {
  e2e::TempFolder folder;
  // --reference takes phase L by its name and phase 3 by number. The JSON's "A":1 shows the name
  // resolved to phase 1.
  const auto result = run_map({kPbSn, "--names", "L,Pb,Sn", "--at", "473.15,0.4", "--at", "454.33563826459346,0.5",
                               "--reference", "L,3", "--csv", "points.csv", "--json", "points.json"},
                              folder.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const std::vector<std::string> csv = lines_of(*e2e::read_file(folder.path() / "points.csv"));
  // One header, then three rows for the first point (two phases and the mixture) and four for the
  // eutectic point (three phases and the mixture).
  ASSERT_EQ(csv.size(), 1u + 3u + 4u);
  EXPECT_EQ(csv[0],
            "T,x,phase,x_phase,phase_mole_fraction,G,H,S,Cp,mu_A,mu_B,a_A,a_B,reference_A,reference_B,invariant");
  EXPECT_THAT(csv[1], testing::MatchesRegex("473\\.15,0\\.4,Pb,0\\.2756[0-9]*,0\\.6970[0-9]*,.*,L,Sn,"));
  // Index 3 is the first point's mixture row: its composition equals the alloy's 0.4, and its
  // amount is 1.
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
  // With no --from or --to the path covers the map's whole range, 400 to 610 K, in steps of 5 K.
  const auto fractions =
      run_map({kPbSn, "--names", "L,Pb,Sn", "--fractions", "0.4", "--step", "5", "--csv", "-"}, folder.path());
  ASSERT_EQ(fractions.status, 0) << fractions.err;
  const std::vector<std::string> rows = lines_of(fractions.out);
  EXPECT_EQ(rows[0], "T,phase,x_phase,phase_mole_fraction,invariant");
  EXPECT_THAT(rows[1], testing::MatchesRegex("400,Pb,0\\.2506[0-9]*,0\\.797[0-9]*,"));
  // The eutectic temperature is inserted between the grid steps. Its amounts are left empty
  // because they are not fixed there.
  EXPECT_THAT(fractions.out, testing::ContainsRegex("\n454\\.33563826459346,L,0\\.7485[0-9]*,,eutectic\n"));
  EXPECT_EQ(rows.back(), "610,L,0.4,1,");

  const auto scheil = run_map(
      {kPbSn, "--names", "L,Pb,Sn", "--scheil", "10", "--celsius", "--wt", "--masses", "207.2,118.71", "--csv", "-"},
      folder.path());
  ASSERT_EQ(scheil.status, 0) << scheil.err;
  const std::vector<std::string> steps = lines_of(scheil.out);
  EXPECT_EQ(steps[0], "T_C,w_liquid,solid_mass_fraction,solid_phase,rest_freezes");
  // The Scheil path starts at the top of the range, 610 K = 336.85 °C, with the liquid at the
  // alloy's 10 wt% and no solid yet.
  EXPECT_EQ(steps[1], "336.85,10,0,,0");
  // It ends at the eutectic, 454.3356… K − 273.15 = 181.1856… °C, where the liquid's 63.0 wt% B
  // freezes as a whole.
  EXPECT_THAT(steps.back(), testing::MatchesRegex("181\\.1856382645934[0-9]*,63\\.0[0-9]*,1,,1"));

  const auto tielines =
      run_map({kPbSn, "--celsius", "--from", "150", "--to", "150", "--wt", "--masses", "207.2,118.71"}, folder.path());
  EXPECT_THAT(tielines.out, testing::MatchesRegex("T_C,phase_a,w_a,phase_b,w_b\n150,2,[0-9.]*,3,9[0-9.]*\n"));
}

const std::string kPbSnDatabase = std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/databases/pbsn.tdb";
const std::string kAlZnDatabase = std::string(PHASEDIAGRAM_SOURCE_DIR) + "/examples/databases/alzn_mey.tdb";

// The CSV's fields of one line.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == ',')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

TEST(MapQuestions, WeightPercentAmountsFollowTheLeverRuleInMass) {
  // Pb-Sn at 40 wt% Sn and 150 °C: (Pb) and (Sn) whose weight percents w1
  // and w2 give by hand (w2 - 40)/(w2 - w1) of (Pb), about 0.67, in every
  // table: text, CSV, JSON, the path and Scheil's solid.
  e2e::TempFolder folder;
  const std::vector<std::string> alloy = {kPbSnDatabase, "--elements", "PB,SN", "--celsius", "--wt"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = alloy;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return run_map(arguments, folder.path());
  };
  const auto points = with({"--at", "150,40", "--csv", "p.csv", "--json", "p.json"});
  ASSERT_EQ(points.status, 0) << points.err;
  const std::vector<std::string> csv = lines_of(*e2e::read_file(folder.path() / "p.csv"));
  // The header, one row for each of the two phases, then the mixture.
  ASSERT_EQ(csv.size(), 4u);
  EXPECT_THAT(csv[0], testing::StartsWith("T_C,w,phase,w_phase,phase_mass_fraction,"));
  // Field 3 is w_phase in the CSV header.
  const double w1 = std::stod(fields_of(csv[1])[3]), w2 = std::stod(fields_of(csv[2])[3]);
  // For example, with w1 = 10 and w2 = 98 this gives (98 − 40)/(98 − 10) ≈ 0.66 of the first
  // phase.
  const double lever = (w2 - 40.0) / (w2 - w1);
  EXPECT_NEAR(lever, 0.67, 0.005);
  // The compositions come from the same solve: the amounts agree to rounding.
  EXPECT_NEAR(std::stod(fields_of(csv[1])[4]), lever, 1e-12);
  EXPECT_NEAR(std::stod(fields_of(csv[2])[4]), 1.0 - lever, 1e-12);
  EXPECT_THAT(*e2e::read_file(folder.path() / "p.json"), testing::ContainsRegex("\"mass_amount\":0\\.6712"));
  const auto text = with({"--at", "150,40"});
  EXPECT_THAT(text.out, HasSubstr("mass frac."));
  EXPECT_THAT(text.out, HasSubstr("amounts as mass fraction of phase (grams per gram of alloy)"));

  const auto path = with({"--fractions", "40", "--from", "150", "--to", "150", "--csv", "-"});
  ASSERT_EQ(path.status, 0) << path.err;
  EXPECT_EQ(lines_of(path.out)[0], "T_C,phase,w_phase,phase_mass_fraction,invariant");
  // On the path table field 3 is phase_mass_fraction, so the single 150 °C step must give the same
  // (Pb) amount as the point.
  EXPECT_NEAR(std::stod(fields_of(lines_of(path.out)[1])[3]), lever, 1e-12);
  const auto text_path = with({"--fractions", "40", "--from", "150", "--to", "150"});
  EXPECT_THAT(text_path.out, HasSubstr("each phase as name, wt% B, mass fraction of phase"));
}

TEST(MapQuestions, ASeriesOfPointsIsOneTableOfTheSinglePoints) {
  e2e::TempFolder folder;
  // Two series, 450:460:5 K and 0.2:0.6:0.2, give 3 × 3 points. The table must equal the single
  // points' tables joined, temperature outer and composition inner.
  const auto series = run_map({kPbSn, "--at", "450:460:5,0.2:0.6:0.2", "--csv", "-"}, folder.path());
  ASSERT_EQ(series.status, 0) << series.err;
  std::string singles;
  for (const char* T : {"450", "455", "460"})
    for (const char* x : {"0.2", "0.4", "0.6"}) {
      const auto one = run_map({kPbSn, "--at", std::string(T) + "," + x, "--csv", "-"}, folder.path());
      const std::size_t header = one.out.find('\n');
      // The first run's header is kept once, and every run then adds only its rows after the
      // header.
      if (singles.empty()) singles = one.out.substr(0, header + 1);
      singles += one.out.substr(header + 1);
    }
  EXPECT_EQ(series.out, singles);
  // The end of a series is met although 0.1 is no exact double.
  const auto tenths = run_map({kPbSn, "--activities", "500", "--csv", "-"}, folder.path());
  const std::vector<std::string> rows = lines_of(tenths.out);
  // One header and 101 compositions from 0 to 1, both ends included.
  ASSERT_EQ(rows.size(), 102u);
  EXPECT_EQ(rows[0], "T,x,a_A,a_B,mu_A,mu_B,reference_A,reference_B");
  EXPECT_THAT(rows[1], testing::StartsWith("500,0,1,0,"));
  // At x = 1 the activity of A is 0, so its chemical potential, which goes with the logarithm of
  // that activity, is printed as -inf.
  EXPECT_THAT(rows[101], testing::MatchesRegex("500,1,0,1,-inf,.*"));
}

TEST(MapQuestions, LiquidusAndSolidusStandWhereTheMapChangesItsPhases) {
  // Above the liquidus the alloy is liquid alone, just below it the first
  // solid has formed; just above the solidus liquid remains, below it none.
  e2e::TempFolder folder;
  const auto ranges = run_map(
      {kPbSn, "--names", "L,Pb,Sn", "--liquidus", "0.1:0.9:0.4", "--liquidus", "0", "--csv", "-"}, folder.path());
  ASSERT_EQ(ranges.status, 0) << ranges.err;
  const std::vector<std::string> rows = lines_of(ranges.out);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "x,T_liquidus,T_solidus,first_solid,x_first_solid,solidus_invariant");
  struct Expected {
    const char* x;
    const char* first_solid;
    const char* solidus_invariant;
  };
  const Expected expected[] = {
      {"0.1", "Pb", ""}, {"0.5", "Pb", "eutectic"}, {"0.9", "Sn", "eutectic"}, {"0", "Pb", ""}};
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(expected[k].x);
    const std::vector<std::string> f = fields_of(rows[k + 1]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], expected[k].x);
    EXPECT_EQ(f[3], expected[k].first_solid);
    EXPECT_EQ(f[5], expected[k].solidus_invariant);
    const double liquidus = std::stod(f[1]), solidus = std::stod(f[2]);
    // Runs a single point and keeps the phase names in field 2, skipping the header and the
    // mixture row.
    const auto phases_at = [&](double T) {
      const auto point =
          run_map({kPbSn, "--names", "L,Pb,Sn", "--at", std::to_string(T) + "," + f[0], "--csv", "-"}, folder.path());
      std::vector<std::string> names;
      for (const std::string& line : lines_of(point.out))
        if (line.find(",mixture,") == std::string::npos && line.find("T,") != 0) names.push_back(fields_of(line)[2]);
      return names;
    };
    // The two temperatures are probed 0.01 K either side, so the test assumes no other change of
    // phases lies that close.
    if (liquidus == solidus) {  // a pure component melts at one temperature
      EXPECT_EQ(phases_at(liquidus + 0.01), std::vector<std::string>{"L"});
      EXPECT_EQ(phases_at(liquidus - 0.01), std::vector<std::string>{f[3]});
      continue;
    }
    EXPECT_EQ(phases_at(liquidus + 0.01), std::vector<std::string>{"L"});
    const std::vector<std::string> below = phases_at(liquidus - 0.01);
    EXPECT_EQ(below.size(), 2u);
    EXPECT_NE(std::find(below.begin(), below.end(), f[3]), below.end());
    const std::vector<std::string> above_solidus = phases_at(solidus + 0.01);
    EXPECT_NE(std::find(above_solidus.begin(), above_solidus.end(), "L"), above_solidus.end());
    const std::vector<std::string> below_solidus = phases_at(solidus - 0.01);
    EXPECT_EQ(std::find(below_solidus.begin(), below_solidus.end(), "L"), below_solidus.end());
  }
}

TEST(MapQuestions, LabelsNameThePhasesInEveryTableAndAGapsSidesApart) {
  // Al-Zn at 290 °C and 30 % Zn lies in the fcc gap: its two sides are
  // FCC_A1 and FCC_A1#2, each labelled as given; a label file is read first,
  // and --label replaces what it says.
  e2e::TempFolder folder;
  // A '#' line and a blank line are skipped, and spaces around '=' are allowed. The CSV rows below
  // show the label with no spaces.
  e2e::write_file(folder.path() / "labels.txt",
                  "# names for the lecture\nFCC_A1 = \xCE\xB1\n\nLIQUID=liquid\nHCP_A3=\xCE\xB7\n");
  const auto path =
      run_map({kAlZnDatabase, "--elements", "AL,ZN", "--celsius", "--at", "290,0.3", "--labels", "labels.txt",
               "--label", "FCC_A1#2=\xCE\xB1\xE2\x80\xB2", "--label", "LIQUID=L", "--csv", "-"},
              folder.path());
  ASSERT_EQ(path.status, 0) << path.err;
  const std::vector<std::string> rows = lines_of(path.out);
  // The header, then the gap's two sides, then the mixture.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_THAT(rows[1], testing::StartsWith("290,0.3,\xCE\xB1,"));
  EXPECT_THAT(rows[2], testing::StartsWith("290,0.3,\xCE\xB1\xE2\x80\xB2,"));
  // The last fields are the reference phases, which are shown by label too, followed by the empty
  // invariant field.
  EXPECT_THAT(rows[1], testing::EndsWith(",\xCE\xB1,\xCE\xB7,"));  // the references
  // Without a label of its own, the far side is its phase's label with #2.
  const auto invariants =
      run_map({kAlZnDatabase, "--elements", "AL,ZN", "--label", "FCC_A1=a", "--label", "LIQUID=L", "--invariants", "-"},
              folder.path());
  ASSERT_EQ(invariants.status, 0) << invariants.err;
  // Only FCC_A1 has a label here, so its far side is written as that label followed by #2.
  EXPECT_THAT(invariants.out, HasSubstr(",a;a#2;HCP_A3,"));
  EXPECT_THAT(invariants.out, HasSubstr(",a;L;HCP_A3,"));

  e2e::write_file(folder.path() / "bad.txt", "FCC_A1=a\n\nHCP_A3\n");
  const auto bad = run_map({kAlZnDatabase, "--elements", "AL,ZN", "--labels", "bad.txt"}, folder.path());
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "phasediagram-map: --labels: bad.txt:3: \"HCP_A3\" is not PHASE=TEXT\n");
  EXPECT_EQ(bad.out, "");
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
      {{"--at", "450"}, "--at 450: give T,x: a temperature and a composition, either may be a series FROM:TO:STEP"},
      {{"--at", "450,x"}, "--at 450,x: \"x\" is not a number"},
      {{"--at", "450,0.4", "--reference", "L,Sn"},
       "--reference: no phase is named \"L\" (give a name from --names, or a number from 1 to 3)"},
      {{"--at", "450,0.4", "--reference", "1"}, "--reference 1: give PHASE_A,PHASE_B"},
      {{"--reference", "1,2"}, "--reference goes with --at or --activities"},
      {{"--fractions", "2"}, "--fractions: the composition 2 x(B) is outside 0 to 1"},
      {{"--scheil", "0.2", "--at", "450,0.4"},
       "--at, --activities, --fractions, --scheil and --liquidus are separate questions: ask one at a time"},
      {{"--liquidus", "0.2", "--activities", "450"},
       "--at, --activities, --fractions, --scheil and --liquidus are separate questions: ask one at a time"},
      {{"--at", "450,0.5:0.4:0.1"}, "--at 450,0.5:0.4:0.1: 0.5:0.4:0.1 ends below its start"},
      {{"--at", "450,0:1:0"}, "--at 450,0:1:0: the step of 0:1:0 must be above 0"},
      {{"--at", "450,0:1"}, "--at 450,0:1: \"0:1\" is not FROM:TO:STEP"},
      {{"--at", "400:700:100,0.4"}, "--at 400:700:100,0.4: 700 K is outside the map's range, 400 to 610 K"},
      {{"--at", "450,0:1:1e-6"}, "--at 450,0:1:1e-6: 0:1:1e-6 gives more than 100000 values"},
      {{"--liquidus", "1.5"}, "--liquidus: the composition 1.5 x(B) is outside 0 to 1"},
      {{"--activities", "300"}, "--activities: 300 K is outside the map's range, 400 to 610 K"},
      {{"--label", "L"}, "--label: \"L\" is not PHASE=TEXT"},
      {{"--scheil", "0.2", "--json", "out.json"}, "--json answers --at; the paths are tables: --csv FILE"},
      {{"--at", "450,0.4", "--wt"}, "--wt needs the molar masses: --masses MA,MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    e2e::TempFolder folder;
    // Every case also asks for two output files. An error found after a table had been written
    // would leave a file, which the empty-folder check catches.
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
