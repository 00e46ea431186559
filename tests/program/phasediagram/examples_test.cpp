// The shipped examples end to end: each answer file of examples/ runs to the
// end over a few temperatures around the feature it is there to show (its
// last line, the temperature range, rewritten), and its rows have the
// physics of its kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

const std::filesystem::path kExamples = std::filesystem::path(PHASEDIAGRAM_SOURCE_DIR) / "examples";

// The answer file `name`.txt with its last line replaced by "first last".
std::string example_over(const std::string& name, int first, int last) {
  std::string text = e2e::read_file(kExamples / (name + ".txt")).value_or("");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  text.erase(text.find_last_of('\n') + 1);
  return text + std::to_string(first) + " " + std::to_string(last) + "\n";
}

// The rows of a results file, one vector of numbers per CR LF line (rows of
// at most five numbers, as here, take one line each).
std::vector<std::vector<double>> rows_of(const std::string& text) {
  std::vector<std::vector<double>> rows;
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::istringstream fields(text.substr(start, end - start));
    std::vector<double> row;
    for (double v; fields >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

struct ExpectedRow {
  int T;
  std::vector<double> values;  // after the temperature, in the row's order
};

struct Case {
  const char* name;
  int first, last;
  double tolerance;
  std::vector<ExpectedRow> rows;  // temperatures not listed are only counted
  // The two values of each pair may come in either order: which phase of a
  // tie-line reports it first can depend on a restart, and so on the clock.
  bool pairs_in_either_order = false;
};

// The ideal lens against its closed form (the search stops once a step is
// below 5e-05, hence 1e-4). The others against an independent convex-hull
// construction of the same Gibbs energies on a grid of 1/40000, rounded to
// four decimals: 1e-3 covers the grid, the rounding and the search's
// tolerance, and is still far finer than the features checked.
const Case kCases[] = {
    // Below A's melting point (1000 K) all is solid; just above it, one
    // tie-line, the liquid poorer in B than the solid.
    {"ideal-lens", 999, 1001, 1e-4, {{999, {}}, {1001, {0.0044259, 0.0056215}}}},
    // Between the melting points one tie-line, the solid richer in Ni.
    {"cu-ni-lens", 1522, 1524, 1e-3, {{1522, {0.3136, 0.4313}}, {1523, {0.3159, 0.4338}}, {1524, {0.3183, 0.4364}}}},
    // Below the eutectic (between 454 and 455 K) the (Pb)+(Sn) tie-line alone;
    // above it, the liquid's two edges, each with its solid partner.
    {"pb-sn-eutectic",
     453,
     456,
     1e-3,
     {{453, {0.2977, 0.9802}},
      {454, {0.2985, 0.9800}},
      {455, {0.7466, 0.2980, 0.7530, 0.9801}},
      {456, {0.7436, 0.2967, 0.7595, 0.9804}}}},
    // Below the peritectic (between 1453 and 1454 K) liquid+(Ag) and
    // (Ag)+(Pt); above it the liquid+(Pt) tie-line alone. At 1453 K the (Ag)
    // field is a sliver a few ten-thousandths wide and is only counted.
    {"ag-pt-peritectic",
     1451,
     1455,
     1e-3,
     {{1451, {0.2216, 0.4155, 0.4190, 0.5810}},
      {1452, {0.2228, 0.4173, 0.4191, 0.5809}},
      {1454, {0.2248, 0.5815}},
      {1455, {0.2256, 0.5823}}}},
    // A gap inside the fcc phase below 601.4 K: a phase is never searched
    // against itself, so the rows hold the temperature alone
    // (phasediagram-map --check lists the fcc + fcc tie-lines they miss).
    {"gap-in-fcc", 500, 502, 1e-3, {{500, {}}, {501, {}}, {502, {}}}},
    // Below the eutectic (1053.8 K) the stable state is the fcc gap, but the
    // rows hold a liquid + fcc tangent that the gap undercuts.
    {"one-fcc-eutectic", 1000, 1001, 1e-3, {{1000, {0.1472, 0.6059}}, {1001, {0.1470, 0.6022}}}, true},
    // Between the two eutectics: (A) + g and g + (B); above the congruent
    // point of g (853.3 K): (A) + liquid and liquid + (B).
    {"intermediate-phase",
     700,
     701,
     1e-3,
     {{700, {0.0105, 0.4162, 0.9895, 0.5838}}, {701, {0.0105, 0.4161, 0.9895, 0.5839}}},
     true},
    {"intermediate-phase",
     900,
     901,
     1e-3,
     {{900, {0.1145, 0.0055, 0.7286, 0.9857}}, {901, {0.1134, 0.0054, 0.7294, 0.9857}}},
     true},
};

// Runs one case; a failed assertion ends this case only.
void run_case(const Case& c) {
  ASSERT_TRUE(std::filesystem::exists(kExamples / (std::string(c.name) + ".txt")));
  const std::string answers = example_over(c.name, c.first, c.last);
  // A fixed seed: which tie-lines a row holds near a degenerate temperature
  // can depend on the restarts, and so on the clock.
  e2e::RunOptions seeded;
  seeded.arguments = {"--seed", "43200"};
  e2e::ProgramRun run = e2e::run_program(answers, seeded);
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.err);
  ASSERT_TRUE(run.data_txt.has_value());

  const std::string prompts = e2e::prompts_for(std::stoi(answers));
  ASSERT_EQ(prompts, run.out.substr(0, prompts.size()));
  EXPECT_EQ(*run.data_txt, run.out.substr(prompts.size()));

  const auto rows = rows_of(*run.data_txt);
  ASSERT_EQ(static_cast<std::size_t>(c.last - c.first + 1), rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    ASSERT_FALSE(rows[k].empty());
    EXPECT_EQ(c.first + static_cast<int>(k), rows[k][0]);
  }
  for (const ExpectedRow& expected : c.rows) {
    SCOPED_TRACE(expected.T);
    const std::vector<double>& row = rows[static_cast<std::size_t>(expected.T - c.first)];
    EXPECT_EQ(expected.values.size() + 1, row.size());
    if (row.size() != expected.values.size() + 1) continue;
    std::vector<double> values(row.begin() + 1, row.end());
    for (std::size_t k = 0; c.pairs_in_either_order && k + 1 < values.size(); k += 2) {
      if ((values[k] < values[k + 1]) != (expected.values[k] < expected.values[k + 1]))
        std::swap(values[k], values[k + 1]);
    }
    for (std::size_t k = 0; k < expected.values.size(); ++k) {
      EXPECT_NEAR(expected.values[k], values[k], c.tolerance) << "value " << k + 1;
    }
  }
}

TEST(Examples, EachExampleRunsToTheEndAndItsRowsShowItsKindOfDiagram) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    run_case(c);
  }
}

TEST(Examples, EveryAnswerFileInTheExamplesFolderIsRunAbove) {
  std::set<std::string> tested;
  for (const Case& c : kCases) tested.insert(c.name);
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    if (entry.path().extension() != ".txt") continue;
    EXPECT_TRUE(tested.count(entry.path().stem().string())) << entry.path().filename() << " has no case";
  }
}

}  // namespace
