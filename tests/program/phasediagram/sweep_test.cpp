// The whole job end to end: rows of the ideal lens against its closed form,
// the console and the results file agreeing byte for byte, and the rows
// landing in the fallback file when "data.txt" cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "program_run.h"

namespace {

// Liquid (phase 1) and solid (phase 2), both ideal. Pure A melts at 1000 K
// and pure B at 1200 K, with enthalpies of fusion 10000 and 12000 J/mol.
std::string ideal_lens(int tlow, int thigh) {
  // The answers in the order the program asks them: the number of phases, two lines of
  // pure-component energies per phase, three lines of interaction parameters per phase, then the
  // temperature range. Each pair reads as a + b*T. The liquid is all zeros, so the solid's -10000
  // + 10T crosses zero at 1000 K and its -12000 + 10T at 1200 K.
  return "2\n0 0\n0 0\n-10000 10\n-12000 10\n0 0\n0 0\n0 0\n0 0\n0 0\n0 0\n" + std::to_string(tlow) + " " +
         std::to_string(thigh) + "\n";
}

// Equal chemical potentials of both components in an ideal liquid and solid:
// (1 - xs)/(1 - xl) = kA and xs/xl = kB, with k = exp(-(G_solid - G_liquid)/RT).
std::pair<double, double> lens_closed_form(double T) {
  const double R = 8.314;
  // At T = 1000 the exponent is zero, so kA = 1 and the liquid composition below comes out 0: the
  // lens closes at pure A's melting point.
  const double kA = std::exp(-(-10000 + 10 * T) / (R * T));
  const double kB = std::exp(-(-12000 + 10 * T) / (R * T));
  // From 1 - kB*xl = kA*(1 - xl) it follows that xl*(kA - kB) = kA - 1. The solid composition then
  // comes from xs = kB*xl.
  const double liquid = (kA - 1) / (kA - kB);
  return {liquid, kB * liquid};
}

// Gives one row per line of text, and the row is empty when the line holds no numbers. A CR before
// the line feed is skipped by >> as whitespace, so CR LF rows read cleanly.
std::vector<std::vector<double>> rows_of(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<double> row;
    for (double v; fields >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

TEST(Sweep, IdealLensRowsFollowTheClosedFormInsideAndHoldTheTemperatureAloneOutside) {
  e2e::ProgramRun run = e2e::run_program(ideal_lens(1198, 1202));
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.err);
  ASSERT_TRUE(run.data_txt.has_value());
  auto rows = rows_of(*run.data_txt);
  // 1198 to 1202 gives five rows. The loops check 1198 and 1199 inside the lens, and 1201 and 1202
  // above pure B's melting point at 1200, where each row holds the temperature alone. The row at
  // 1200 is not checked.
  ASSERT_EQ(5u, rows.size());
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(1198 + k);
    ASSERT_EQ(3u, rows[k].size());
    EXPECT_EQ(1198 + k, rows[k][0]);
    auto [liquid, solid] = lens_closed_form(1198 + k);
    EXPECT_NEAR(liquid, rows[k][1], 1e-4);
    EXPECT_NEAR(solid, rows[k][2], 1e-4);
  }
  for (int k = 3; k < 5; ++k) EXPECT_EQ(std::vector<double>{1198.0 + k}, rows[k]);
}

TEST(Sweep, ConsoleShowsExactlyTheRowsOfTheResultsFile) {
  e2e::ProgramRun run = e2e::run_program(ideal_lens(1049, 1051));
  ASSERT_EQ(0, run.status) << run.err;
  const std::string prompts = e2e::prompts_for(2);
  ASSERT_EQ(prompts, run.out.substr(0, prompts.size()));
  EXPECT_EQ(run.data_txt.value_or("<missing>"), run.out.substr(prompts.size()));
  auto rows = rows_of(*run.data_txt);
  ASSERT_EQ(3u, rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    auto [liquid, solid] = lens_closed_form(1049.0 + static_cast<double>(k));
    ASSERT_EQ(3u, rows[k].size());
    EXPECT_NEAR(liquid, rows[k][1], 1e-4);
    EXPECT_NEAR(solid, rows[k][2], 1e-4);
  }
  // Each two-phase row is three 15-byte fields plus CR LF, 47 bytes, so the second row starts at
  // byte 47.
  EXPECT_EQ("   1050.000    ", run.data_txt->substr(47, 15));
}

TEST(Sweep, FewerThanTwoPhasesGiveRowsOfTheTemperatureAlone) {
  // One phase, with its two pure lines and three interaction lines, swept from -1 to 1. That gives
  // three rows, and zero prints in the E form.
  e2e::ProgramRun one = e2e::run_program("1\n0 0\n0 0\n1 1\n2 2\n3 3\n-1 1\n");
  EXPECT_EQ(0, one.status);
  EXPECT_EQ("  -1.000000    \r\n  0.0000000E+00\r\n   1.000000    \r\n", one.data_txt.value_or("<missing>"));
  e2e::ProgramRun none = e2e::run_program("0\n7 7\n");
  EXPECT_EQ("   7.000000    \r\n", none.data_txt.value_or("<missing>"));
  EXPECT_EQ(e2e::prompts_for(0) + "   7.000000    \r\n", none.out);
}

TEST(Sweep, RowsGoToTheFallbackFileWhenTheResultsFileCannotBeWritten) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
    std::optional<std::string> data_after;
  };
  const Case cases[] = {
      {"a folder named data.txt",
       [](const std::filesystem::path& f) { std::filesystem::create_directory(f / "data.txt"); }, std::nullopt},
      {"a read-only data.txt",
       [](const std::filesystem::path& f) {
         e2e::write_file(f / "data.txt", "older rows\r\n");
         e2e::make_read_only(f / "data.txt");
       },
       "older rows\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RunOptions options;
    options.prepare = c.prepare;
    // The read-only case holds only while file permissions are enforced, and a privileged process
    // would not be stopped by them.
    options.unprivileged = true;
    e2e::ProgramRun run = e2e::run_program("1\n0 0\n0 0\n1 1\n2 2\n3 3\n0 1\n", options);
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.err);
    EXPECT_EQ("  0.0000000E+00\r\n   1.000000    \r\n", run.zuhl_20.value_or("<missing>"));
    EXPECT_EQ(c.data_after, run.data_txt);
  }
}

TEST(Sweep, TheFallbackFileHoldsExactlyThisRunsRows) {
  e2e::RunOptions options;
  options.unprivileged = true;
  options.prepare = [](const std::filesystem::path& f) {
    std::filesystem::create_directory(f / "data.txt");
    // The 300 stale bytes must be gone after the run, leaving the file with exactly the one row.
    e2e::write_file(f / "zuhl.20", std::string(300, 'z'));
    std::filesystem::permissions(f / "zuhl.20", std::filesystem::perms::all);
  };
  e2e::ProgramRun run = e2e::run_program("0\n5 5\n", options);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("   5.000000    \r\n", run.zuhl_20.value_or("<missing>"));
}

}  // namespace
