// The program's results file read back into rows: where a row ends when its
// last line is full, every form of field, each row's first line, and every
// malformed line refused with its number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "results/results_file.h"
#include "textio/record_layout.h"
#include "results_lines.h"

namespace {

using results_lines::line;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool same_value(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

void expect_rows(const std::vector<results::ResultRow>& expected, const std::vector<results::ResultRow>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t r = 0; r < expected.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    EXPECT_EQ(expected[r].temperature, actual[r].temperature);
    // The map's check of the rows names a row's line in its messages.
    EXPECT_EQ(expected[r].line, actual[r].line);
    ASSERT_EQ(expected[r].values.size(), actual[r].values.size());
    for (std::size_t k = 0; k < expected[r].values.size(); ++k) {
      EXPECT_PRED2(same_value, expected[r].values[k], actual[r].values[k]) << "value " << k + 1;
    }
  }
}

struct ReadCase {
  const char* name;
  std::string contents;
  std::vector<results::ResultRow> rows;
};

TEST(ResultsFile, ReadsRowsAndTellsContinuationsFromNewRows) {
  const ReadCase cases[] = {
      {"an empty file has no rows", "", {}},
      {"a row of the temperature alone is one field",
       line({"900.0000"}) + line({"901.0000", "0.2000000", "0.3000000"}),
       {{900, {}, 1}, {901, {0.2, 0.3}, 2}}},
      {"a row of four values ends on a full line and the next temperature starts a row",
       line({"900.0000", "0.1000000", "0.2000000", "0.3000000", "0.4000000"}) + line({"901.0000", "0.5000000"}),
       {{900, {0.1, 0.2, 0.3, 0.4}, 1}, {901, {0.5}, 2}}},
      {"a row of five values wraps onto a second line",
       line({"900.0000", "0.1000000", "0.2000000", "0.3000000", "0.4000000"}) + line({"0.5000000"}) +
           line({"901.0000"}),
       {{900, {0.1, 0.2, 0.3, 0.4, 0.5}, 1}, {901, {}, 3}}},
      {"a row of nine values fills two lines and the next temperature starts a row",
       line({"900.0000", "0.1000000", "0.2000000", "0.3000000", "0.4000000"}) +
           line({"0.5000000", "0.6000000", "0.7000000", "0.8000000", "0.9000000"}) +
           line({"901.0000", "0.1500000", "0.2500000"}),
       {{900, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, 1}, {901, {0.15, 0.25}, 3}}},
      {"a continuation may start with an exponent-form value, NaN or an infinity",
       line({"900.0000", "0.1000000", "0.2000000", "0.3000000", "0.4000000"}) + line({"5.0000001E-02", "0.9000000"}) +
           line({"901.0000", "0.1000000", "0.2000000", "0.3000000", "0.4000000"}) + line({"NaN", "0.9000000"}) +
           line({"902.0000", "0.1000000", "0.2000000", "0.3000000", "0.4000000"}) + line({"-Infinity"}),
       {{900, {0.1, 0.2, 0.3, 0.4, 5.0000001E-02, 0.9}, 1},
        {901, {0.1, 0.2, 0.3, 0.4, kNaN, 0.9}, 3},
        {902, {0.1, 0.2, 0.3, 0.4, -kInf}, 5}}},
      {"a composition of 1 continues the row above",
       line({"900.0000", "0.1000000", "0.2000000", "0.3000000", "0.4000000"}) + line({"1.000000", "0.9000000"}) +
           line({"901.0000"}),
       {{900, {0.1, 0.2, 0.3, 0.4, 1.0, 0.9}, 1}, {901, {}, 3}}},
      {"after full lines, 0 and negative temperatures start rows, and so does 1 after 0",
       line({"-1.000000", "0.1000000", "0.2000000", "0.3000000", "0.4000000"}) +
           line({"0.0000000E+00", "0.1000000", "0.2000000", "0.3000000", "0.4000000"}) +
           line({"1.000000", "0.5000000"}),
       {{-1, {0.1, 0.2, 0.3, 0.4}, 1}, {0, {0.1, 0.2, 0.3, 0.4}, 2}, {1, {0.5}, 3}}},
      {"every form of field reads back",
       line({"1234567.", "-10.00000", "Infinity", "NaN", "1.2345678E+07"}) + line({"9.9999997E-06"}),
       {{1234567, {-10.0, kInf, kNaN, 1.2345678E+07, 9.9999997E-06}, 1}}},
      {"bare LF line ends and a last line without a line end are read",
       line({"900.0000", "0.2000000"}, "\n") + line({"901.0000", "0.3000000"}, ""),
       {{900, {0.2}, 1}, {901, {0.3}, 2}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_rows(c.rows, results::parse_results(c.contents));
  }
}

// Every row shape from the temperature alone to three full lines, written by
// the program's own record layout and read back: a wrong guess about where a
// row ends shifts every later temperature.
TEST(ResultsFile, ReadsBackWhatTheProgramWrites) {
  std::string contents;
  std::vector<results::ResultRow> written;
  const auto emit = [](void* context, std::string_view record) { *static_cast<std::string*>(context) += record; };
  std::uint32_t state = 12345;
  const auto next_composition = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f + 1e-4f;
  };
  int temperature = 300;
  for (int count = 0; count <= 15; ++count) {
    for (int variant = 0; variant < 3; ++variant) {
      textio::RecordLayout layout(80, emit, &contents);
      layout.add(static_cast<float>(temperature));
      results::ResultRow row{static_cast<double>(temperature), {}};
      for (int k = 0; k < count; ++k) {
        // Lines that open with the values most like a temperature: 1 itself,
        // and a NaN.
        float value = next_composition();
        if (k % 5 == 4 && variant == 1) value = 1.0f;
        if (k % 5 == 4 && variant == 2) value = std::numeric_limits<float>::quiet_NaN();
        layout.add(value);
        row.values.push_back(value);
      }
      layout.finish();
      written.push_back(row);
      ++temperature;
    }
  }

  const std::vector<results::ResultRow> read = results::parse_results(contents);
  ASSERT_EQ(written.size(), read.size());
  for (std::size_t r = 0; r < written.size(); ++r) {
    SCOPED_TRACE("temperature " + std::to_string(written[r].temperature));
    EXPECT_EQ(written[r].temperature, read[r].temperature);
    ASSERT_EQ(written[r].values.size(), read[r].values.size());
    for (std::size_t k = 0; k < written[r].values.size(); ++k) {
      // Seven significant digits in the file: half a unit of the 7th place.
      if (std::isnan(written[r].values[k])) {
        EXPECT_TRUE(std::isnan(read[r].values[k]));
      } else {
        EXPECT_NEAR(written[r].values[k], read[r].values[k], 5e-7 * written[r].values[k]);
      }
    }
  }
}

struct MalformedCase {
  const char* name;
  std::string contents;
  const char* error;  // "line: message"
};

TEST(ResultsFile, RejectsMalformedLinesNamingTheLine) {
  const std::string full_row = line({"900.0000", "0.1000000", "0.2000000", "0.3000000", "0.4000000"});
  const MalformedCase cases[] = {
      {"a field with a stray character", full_row + line({"0.5x00000"}),
       "2: field 1 is not a real number: \"  0.5x00000    \""},
      {"a blank field", line({"900.0000"}) + line({"901.0000", ""}),
       "2: field 2 is not a real number: \"               \""},
      {"a word that is not one of the program's", full_row + line({"0.5000000", "inf"}),
       "2: field 2 is not a real number: \"        inf    \""},
      {"a bad field after a wrapped row", full_row + line({"0.5000000"}) + line({"901.0000", "+0.5000000"}),
       "3: field 2 is not a real number: \" +0.5000000    \""},
      {"a line that is not a whole number of fields", line({"900.0000"}) + line({"901.0000"}, " \r\n"),
       "2: 16 bytes are not a whole number of 15-byte fields"},
      {"a line of six fields", line({"900.0000", "0.1000000", "0.2000000", "0.3000000", "0.4000000", "0.5000000"}),
       "1: 90 bytes are more than five 15-byte fields"},
      {"an empty line", line({"900.0000"}) + "\r\n" + line({"901.0000"}), "2: the line is empty"},
      {"a file that starts with a composition", line({"0.5000000", "0.6000000"}),
       "1: the file starts with \"0.5000000\", not a whole temperature"},
      {"a file that starts with a NaN, which is no whole number", line({"NaN", "0.6000000"}),
       "1: the file starts with \"NaN\", not a whole temperature"},
      {"a line after the last row's end that is not a temperature", full_row + line({"Infinity"}) + line({"0.5000000"}),
       "3: the line starts with \"0.5000000\", not a whole temperature, and cannot continue the row above: "
       "line 2 holds fewer than five fields"},
      {"a continuation after a line of fewer than five fields",
       line({"900.0000", "0.1000000", "0.2000000"}) + line({"0.3000000", "0.4000000"}),
       "2: the line starts with \"0.3000000\", not a whole temperature, and cannot continue the row above: "
       "line 1 holds fewer than five fields"},
      {"a temperature that is not whole", line({"900.0000"}) + line({"900.5000"}),
       "2: the line starts with \"900.5000\", not a whole temperature, and cannot continue the row above: "
       "line 1 holds fewer than five fields"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      results::parse_results(c.contents);
      ADD_FAILURE() << "accepted";
    } catch (const results::ResultsFileError& error) {
      EXPECT_EQ(c.error, std::to_string(error.line()) + ": " + error.what());
    }
  }
}

}  // namespace
