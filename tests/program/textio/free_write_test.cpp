// Free-format output: the 15-column real field, the 12-column integer field,
// and how items become 80-byte records with CR LF.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "textio/number_fields.h"
#include "textio/record_layout.h"

namespace {

std::string field_of(float value) {
  auto field = textio::real_field(value);
  return std::string(field.begin(), field.end());
}

struct RealCase {
  const char* name;
  float value;
  const char* field;
};

TEST(RealField, RendersEveryFormInFifteenColumns) {
  const float inf = std::numeric_limits<float>::infinity();
  const RealCase cases[] = {
      {"thousand", 1000.0f, "   1000.000    "},
      {"three hundred", 300.0f, "   300.0000    "},
      {"one", 1.0f, "   1.000000    "},
      {"half", 0.5f, "  0.5000000    "},
      {"negative quarter", -0.25f, " -0.2500000    "},
      {"negative ten", -10.0f, "  -10.00000    "},
      {"seven digits before the point", 1234567.0f, "   1234567.    "},
      {"eight digits go to exponent form", 12345678.0f, "  1.2345678E+07"},
      {"nearest 0.05", 0.05f, "  5.0000001E-02"},
      {"nearest 0.1 is fixed", 0.1f, "  0.1000000    "},
      {"just below 0.1 is exponent", std::nextafter(0.1f, 0.0f), "  9.9999994E-02"},
      {"nearest 1e-5", 1.0e-5f, "  9.9999997E-06"},
      {"nearest -2.5e10", -2.5e10f, " -2.4999999E+10"},
      {"largest fixed", 9999999.0f, "   9999999.    "},
      {"ten million", 10000000.0f, "  1.0000000E+07"},
      {"zero", 0.0f, "  0.0000000E+00"},
      {"negative zero has no sign", -0.0f, "  0.0000000E+00"},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), " NaN           "},
      {"plus infinity", inf, " Infinity      "},
      {"minus infinity", -inf, " -Infinity     "},
      {"smallest subnormal", std::numeric_limits<float>::denorm_min(), "  1.4012985E-45"},
      {"largest float", std::numeric_limits<float>::max(), "  3.4028235E+38"},
      {"row value with seven digits", 0.1234567f, "  0.1234567    "},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.field, field_of(c.value));
  }
}

TEST(IntegerField, RightAlignsInTwelveColumns) {
  auto text = [](std::int32_t v) {
    auto f = textio::integer_field(v);
    return std::string(f.begin(), f.end());
  };
  EXPECT_EQ("           1", text(1));
  EXPECT_EQ("           0", text(0));
  EXPECT_EQ(" -2147483648", text(std::numeric_limits<std::int32_t>::min()));
  EXPECT_EQ("  2147483647", text(std::numeric_limits<std::int32_t>::max()));
}

std::vector<std::string> records_of(std::initializer_list<textio::WriteItem> items) {
  std::vector<std::string> records;
  textio::RecordLayout layout(
      80, [](void* out, std::string_view record) { static_cast<std::vector<std::string>*>(out)->emplace_back(record); },
      &records);
  for (const auto& item : items) layout.add(item);
  layout.finish();
  return records;
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(RecordLayout, PromptsOpenWithOneBlankAndSeparateTextAfterNumber) {
  const std::string question(34, 'q');
  EXPECT_EQ((std::vector<std::string>{" " + std::string(26, 'p') + "\r\n"}),
            records_of({std::string_view(std::string(26, 'p'))}));
  EXPECT_EQ((std::vector<std::string>{" phase" + blanks(11) + "1 " + question + "\r\n"}),
            records_of({std::string_view("phase"), std::int32_t{1}, std::string_view(question)}));
  // Two texts in a row are joined; a number after a text has only its own blanks.
  EXPECT_EQ((std::vector<std::string>{" ab" + blanks(10) + "12\r\n"}),
            records_of({std::string_view("a"), std::string_view("b"), std::int32_t{12}}));
  // An empty list still writes one record: a single blank.
  EXPECT_EQ((std::vector<std::string>{" \r\n"}), records_of({}));
}

TEST(RecordLayout, LongestPromptRecordIsSeventyThreeBytes) {
  const std::string question(54, 'L');
  auto records = records_of({std::string_view("phase"), std::int32_t{10}, std::string_view(question)});
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(73u + 2u, records[0].size());
  EXPECT_EQ(" phase          10 ", records[0].substr(0, 19));
}

struct RowCase {
  const char* name;
  std::vector<float> values;                // after the temperature 1000
  std::vector<std::size_t> record_lengths;  // without CR LF
};

TEST(RecordLayout, ResultRowsWrapAfterFiveRealsPerLine) {
  const RowCase cases[] = {
      {"temperature alone", {}, {15}},
      {"four values fill one line", {0.1f, 0.2f, 0.3f, 0.4f}, {75}},
      {"a fifth value starts a second line", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {75, 15}},
      {"six values", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, {75, 30}},
      {"nine values make two full lines", std::vector<float>(9, 0.5f), {75, 75}},
      {"ten values make three lines", std::vector<float>(10, 0.5f), {75, 75, 15}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> records;
    textio::RecordLayout layout(
        80, [](void* out, std::string_view r) { static_cast<std::vector<std::string>*>(out)->emplace_back(r); },
        &records);
    layout.add(1000.0f);
    for (float v : c.values) layout.add(v);
    layout.finish();
    ASSERT_EQ(c.record_lengths.size(), records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
      EXPECT_EQ(c.record_lengths[k] + 2, records[k].size());
      EXPECT_EQ("\r\n", records[k].substr(records[k].size() - 2));
    }
  }
}

TEST(RecordLayout, WorkedResultRowMatchesByteForByte) {
  auto records = records_of({1000.0f, 0.1234567f, 0.8765432f, 0.0123457f, 0.5f, 0.25f, 0.75f});
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ("   1000.000      0.1234567      0.8765432      1.2345700E-02  0.5000000    \r\n", records[0]);
  EXPECT_EQ("  0.2500000      0.7500000    \r\n", records[1]);
}

}  // namespace
