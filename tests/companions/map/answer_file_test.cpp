// Reading answer files: the program's free-format rules, values kept as
// typed, and every failure named with its line.
#include <string>

#include <gtest/gtest.h>

#include "map_files/map_json.h"
#include "equilibrium/phase_mapping.h"
#include "map/answer_file.h"
#include "source_file.h"

namespace {

using mapcli::read_answer_file;

TEST(AnswerFile, ValuesAreReadAsTheProgramReadsThemAndKeptAsTyped) {
  const auto answers = read_answer_file(
      "2  phases\r\n0 0\n\n0,0\n-13260 9.7644  note\n-17480\n10.1157\n"
      "1.1e4 0\n2*0\n,5\n10000/\n0 -1.5d-1\n0 0\n300.0,1500.9\n");
  const auto& system = answers.system;
  ASSERT_EQ(system.phases.size(), 2u);
  EXPECT_EQ(system.phases[0].name, "phase 1");
  EXPECT_EQ(system.phases[1].GA.a, -13260.0);
  EXPECT_EQ(system.phases[1].GA.b, 9.7644);  // not 9.76440048..., the float read
  EXPECT_EQ(system.phases[1].GB.b, 10.1157);
  EXPECT_EQ(system.phases[0].L[0].a, 11000.0);
  EXPECT_EQ(system.phases[0].L[2].a, 0.0);  // a null leaves 0
  EXPECT_EQ(system.phases[0].L[2].b, 5.0);
  EXPECT_EQ(system.phases[1].L[0].a, 10000.0);
  EXPECT_EQ(system.phases[1].L[0].b, 0.0);  // after the slash
  EXPECT_EQ(system.phases[1].L[1].b, -0.15);
  EXPECT_EQ(system.TLOW, 300);
  EXPECT_EQ(system.THIGH, 1500);
  EXPECT_EQ(answers.range_line, 14);
}

// The program reads 32-bit reals; the map keeps what the text says, through
// every form of free-format input that gives a value.
TEST(AnswerFile, RealsKeepEveryDigitOfTheirText) {
  struct Case {
    std::string first_line;  // phase 1 G(A)
    double a, b;
  };
  const Case cases[] = {
      {"-10000.123456 10", -10000.123456, 10.0},
      {"2*1.0000000596046448", 1.0000000596046448, 1.0000000596046448},
      {"1e-50,   -2.5d-1", 1e-50, -0.25},
      {", 0.1", 0.0, 0.1},
      {"2*, 7", 0.0, 0.0},
      {"T .false.", -1.0, 0.0},
      {"0.3 / 9", 0.3, 0.0},
      {"123456.789\n-0.000001234567891", 123456.789, -0.000001234567891},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    const auto answers = read_answer_file("1\n" + c.first_line + "\n0 0\n0 0\n0 0\n0 0\n300 400\n");
    EXPECT_EQ(answers.system.phases[0].GA.a, c.a);
    EXPECT_EQ(answers.system.phases[0].GA.b, c.b);
    EXPECT_EQ(answers.system.THIGH, 400);
  }
}

TEST(AnswerFile, NoPhasesAndTheEndOfInputMarker) {
  const auto answers = read_answer_file("0\n400 500\n\x1a\nignored");
  EXPECT_TRUE(answers.system.phases.empty());
  EXPECT_EQ(answers.system.THIGH, 500);
}

TEST(AnswerFile, FailuresNameTheProblemAndTheLine) {
  struct Case {
    std::string name;
    std::string contents;
    int line;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "", 1, "the answers end before the number of phases is given"},
      {"ends inside a phase", "1\n0 0\n0 0\n0 0\n", 4, "the answers end before phase 1 L2 is given"},
      {"malformed value", "1\n0 0\n0 1.5x\n", 3, "phase 1 G(B): malformed value"},
      {"out of range", "1\n0 1e39\n", 2, "phase 1 G(A): value out of range or not a number"},
      {"a text", "1\n0 0\n0 0\n0 0\n0 0\n0 0\n'hot' 1\n", 7,
       "the temperature range: value out of range or not a number"},
      {"marker before the range", "0\n\x1a\n300 400\n", 2, "the answers end before the temperature range is given"},
      {"too many phases", "65\n", 1, "65 phases: a map is made for at most 64"},
      // G(A) takes its second value from line 3, and every answer after it
      // moves up a line, until the range finds none left.
      {"a line short of a value", "1\n0\n0 0\n0 0\n0 0\n0 0\n300 400\n", 2,
       "the line holds fewer values than phase 1 G(A) takes, so the answers after it are shifted: at line 7, the "
       "answers end before the temperature range is given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      read_answer_file(c.contents);
      ADD_FAILURE() << "read without error";
    } catch (const mapcli::AnswerFileError& error) {
      EXPECT_EQ(error.line(), c.line);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// Found by the fuzzer: an answer file whose gap closes, by extrapolation,
// 2e-7 K below absolute zero. Mapped from 1 K, that solution lay within a
// step of the first interval and was written as a critical point at a
// negative temperature, which the map's own reader then refused.
TEST(AnswerFile, AMapFromTheFirstKelvinsWritesNothingAtOrBelowZeroAndReadsBack) {
  const std::string text = test_support::source_file("tests/fixtures/critical-point-below-zero.txt");
  ASSERT_FALSE(text.empty());
  mapcli::AnswerFile answers = mapcli::read_answer_file(text);
  answers.system.phases[0].liquid = true;
  const equilibrium::PhaseMap map = equilibrium::compute_map(answers.system, {1.0, 3.0, 1.0});
  for (const equilibrium::Invariant& point : map.invariants) EXPECT_GT(point.T, 0.0);
  EXPECT_NO_THROW(map_files::map_from_json(map_files::to_json(map)));
}

}  // namespace
