// The plot given a database's map from a stranger: a map that leaves out a
// phase says so under its title, masses it carries are held to --masses'
// rules, and a carried database changed after the map was made is refused
// before its energies are drawn under a diagram they contradict.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot_run.h"
#include "program_run.h"
#include "source_file.h"

namespace {

using e2e::run_plot;

const std::string kDatabase = test_support::source_file("tests/fixtures/ab-eutectic.tdb");

// Its model is missing: a phase partitioned into an ordering and a disordered part.
const std::string kPartitioned =
    " TYPE_DEFINITION & GES A_P_D ORD DIS_PART FCC_A1,,,!\n PHASE ORD %& 2 1 1 !\n CONSTITUENT ORD :A,B:A,B: !\n";

std::string map_of(const std::string& database, const std::vector<std::string>& more = {}) {
  e2e::RunOptions options;
  options.executable = PHASEDIAGRAM_MAP_EXE;
  options.arguments = {"db.tdb", "--elements", "A,B", "--step", "10", "--json", "-"};
  options.arguments.insert(options.arguments.end(), more.begin(), more.end());
  options.prepare = [&](const std::filesystem::path& work) { e2e::write_file(work / "db.tdb", database); };
  return e2e::run_program("", options).out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(PlotDatabaseFaults, AMapWithoutAPhaseSaysSoUnderItsTitleUnlessToldNotTo) {
  const std::string map = map_of(kDatabase + kPartitioned);
  ASSERT_NE(map.find("left_out"), std::string::npos);
  struct Case {
    std::vector<std::string> arguments;
    bool said;
  };
  const Case cases[] = {{{"m.json"}, true}, {{"m.json", "--quiet-omissions"}, false}};
  for (const Case& c : cases) {
    const auto plot = run_plot(c.arguments, {{"m.json", map}});
    EXPECT_EQ(plot.run.err, "");
    EXPECT_EQ(plot.run.status, 0);
    ASSERT_TRUE(plot.picture.has_value());
    EXPECT_EQ(plot.picture->find(">without ORD<") != std::string::npos, c.said);
  }
  const auto whole = run_plot({"m.json"}, {{"m.json", map_of(kDatabase)}});
  ASSERT_TRUE(whole.picture.has_value());
  EXPECT_EQ(whole.picture->find("without"), std::string::npos);
}

TEST(PlotDatabaseFaults, MassesTheMapCarriesAreHeldToTheRulesOfMasses) {
  const std::string map = map_of(kDatabase);
  const std::string refusal =
      "phasediagram-plot: m.json: its molar masses of A and B are not both above 0 and within 1000 times of each "
      "other; --wt needs --masses MA,MB\n";
  for (const char* mass : {"0.0", "-20.0", "1e+308"}) {
    SCOPED_TRACE(mass);
    const std::string changed = replaced(map, "\"mass\":20.0", std::string("\"mass\":") + mass);
    const auto plot = run_plot({"m.json", "--wt"}, {{"m.json", changed}});
    EXPECT_EQ(plot.run.err, refusal);
    EXPECT_EQ(plot.run.status, 1);
    EXPECT_FALSE(plot.picture.has_value());
    // Masses given on the command line stand in for them.
    const auto given = run_plot({"m.json", "--wt", "--masses", "10,20"}, {{"m.json", changed}});
    EXPECT_EQ(given.run.status, 0) << given.run.err;
  }
}

TEST(PlotDatabaseFaults, ACarriedDatabaseThatContradictsTheMapIsRefused) {
  const std::string map = map_of(kDatabase);
  struct Case {
    const char* name;
    std::string from, to;
  };
  const Case cases[] = {
      {"a pure element's energy shifted by 50 kJ/mol", "G(FCC_A1,A;0) 300 0;", "G(FCC_A1,A;0) 300 50000;"},
      {"an interaction changed", "G(LIQUID,A,B;0) 300 -5000;", "G(LIQUID,A,B;0) 300 -5010;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* question : {"--gibbs", "--teach"}) {
      const auto plot =
          run_plot({"m.json", question, "700", "-o", "g.svg"}, {{"m.json", replaced(map, c.from, c.to)}}, "g.svg");
      EXPECT_TRUE(
          plot.run.err.starts_with("phasediagram-plot: m.json: the database it carries: its energies "
                                   "contradict the map: the tie-line at "))
          << plot.run.err;
      EXPECT_EQ(plot.run.status, 1);
      EXPECT_FALSE(plot.picture.has_value());
    }
  }
  const auto faithful = run_plot({"m.json", "--gibbs", "700", "-o", "g.svg"}, {{"m.json", map}}, "g.svg");
  EXPECT_EQ(faithful.run.err, "");
  EXPECT_EQ(faithful.run.status, 0);
}

// A map made at another pressure carries it, so that the energies drawn from
// its database are those the map was made with.
TEST(PlotDatabaseFaults, AMapMadeAtAnotherPressureIsDrawnAtThatPressure) {
  const std::string pressed = kDatabase + " PARAMETER G(LIQUID,A,B;1) 300 -1E-3*P; 3000 N !\n";
  const std::string standard = map_of(pressed);
  EXPECT_EQ(standard.find("\"pressure\""), std::string::npos);
  const std::string map = map_of(pressed, {"--pressure", "1E7"});
  EXPECT_NE(map.find("\"pressure\":10000000.0"), std::string::npos);
  EXPECT_NE(map, standard);
  for (const char* question : {"--gibbs", "--teach"}) {
    const auto plot = run_plot({"m.json", question, "700", "-o", "g.svg"}, {{"m.json", map}}, "g.svg");
    EXPECT_EQ(plot.run.err, "") << question;
    EXPECT_EQ(plot.run.status, 0);
    EXPECT_TRUE(plot.picture.has_value());
  }
  const auto refused = run_plot({"m.json"}, {{"m.json", replaced(map, "\"pressure\":10000000.0", "\"pressure\":-1")}});
  EXPECT_EQ(refused.run.err,
            "phasediagram-plot: m.json: malformed map document: \"pressure\" must be a positive number of pascals\n");
  EXPECT_EQ(refused.run.status, 1);
}

}  // namespace
