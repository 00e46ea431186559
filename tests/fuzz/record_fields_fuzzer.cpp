// Arbitrary 32-bit patterns through the fields and records of free-format
// output. Every 4 bytes of the input are one pattern, read as a 32-bit real
// and as a 32-bit integer.
//
// A real field is always 15 bytes: +-0, NaN and the infinities by their fixed
// forms; 0.1 <= |v| < 1e7 in fixed form, 7 significant digits right-aligned in
// 11 columns and 4 blanks; every other value in exponent form, 8 significant
// digits. The digits must be v rounded to nearest: reading the text back, v
// lies within half a unit of the last digit shown.
//
// An integer field is 12 bytes, the decimal value right-aligned.
//
// The patterns, as a result row (the first is the temperature), must come out
// as records of at most 80 bytes and CR LF, five fields to a line after the
// temperature and its four, each field exactly as rendered alone.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "textio/number_fields.h"
#include "textio/record_layout.h"
#include "textio/units.h"

namespace {

[[noreturn]] void fail(const char* what, std::uint32_t bits, std::string_view field) {
  std::fprintf(stderr, "record_fields fuzzer: %s: pattern 0x%08X gives \"%.*s\"\n", what, bits,
               static_cast<int>(field.size()), field.data());
  std::abort();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when `magnitude` lies within half a unit of the last digit of the
// decimal mantissa * 10^scale: the bounds (2 * mantissa -+ 1) * 5 * 10^(scale - 1)
// are read by strtod, which rounds them correctly, so the test is exact
// unless v lies within one double rounding (2^-53 relative) of a bound.
bool within_half_unit(double magnitude, std::int64_t mantissa, int scale) {
  char bound[64];
  std::snprintf(bound, sizeof bound, "%llde%d", static_cast<long long>((2 * mantissa - 1) * 5), scale - 1);
  const double low = std::strtod(bound, nullptr);
  std::snprintf(bound, sizeof bound, "%llde%d", static_cast<long long>((2 * mantissa + 1) * 5), scale - 1);
  const double high = std::strtod(bound, nullptr);
  return low <= magnitude && magnitude <= high;
}

// "ddd.dddd" with 7 significant digits, "0.ddddddd" below 1.
void check_fixed_form(float value, std::uint32_t bits, std::string_view field) {
  if (field.substr(11) != "    ") fail("fixed form without its four trailing blanks", bits, field);
  std::string_view text = field.substr(0, 11);
  const std::size_t start = text.find_first_not_of(' ');
  if (start == 0 || start == std::string_view::npos) fail("fixed form not right-aligned after a blank", bits, field);
  text.remove_prefix(start);
  const bool negative = text.front() == '-';
  if (negative != std::signbit(value)) fail("fixed form with the wrong sign", bits, field);
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || point == 0) fail("fixed form without digits before a point", bits, field);
  std::int64_t mantissa = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (k == point) continue;
    if (!is_digit(text[k])) fail("fixed form with a stray byte", bits, field);
    mantissa = mantissa * 10 + (text[k] - '0');
  }
  if (text[0] == '0' && point != 1) fail("fixed form with a leading zero", bits, field);
  if (mantissa < 1000000 || mantissa >= 10000000) fail("fixed form without 7 significant digits", bits, field);
  const int scale = -static_cast<int>(text.size() - point - 1);
  if (!within_half_unit(std::fabs(static_cast<double>(value)), mantissa, scale)) {
    fail("fixed form not rounded to nearest", bits, field);
  }
}

// "  d.ddddddddE+xx", one blank fewer and a "-" when negative.
void check_exponent_form(float value, std::uint32_t bits, std::string_view field) {
  const bool negative = std::signbit(value);
  const std::string_view lead = negative ? " -" : "  ";
  if (field.substr(0, 2) != lead) fail("exponent form with the wrong lead", bits, field);
  const std::string_view text = field.substr(2);  // d.dddddddE+xx
  bool shaped = is_digit(text[0]) && text[0] != '0' && text[1] == '.' && text[9] == 'E' &&
                (text[10] == '+' || text[10] == '-') && is_digit(text[11]) && is_digit(text[12]);
  for (std::size_t k = 2; k < 9; ++k) shaped = shaped && is_digit(text[k]);
  if (!shaped) fail("exponent form malformed", bits, field);
  std::int64_t mantissa = text[0] - '0';
  for (std::size_t k = 2; k < 9; ++k) mantissa = mantissa * 10 + (text[k] - '0');
  int exponent = (text[11] - '0') * 10 + (text[12] - '0');
  if (text[10] == '-') exponent = -exponent;
  if (exponent < -45 || exponent > 38) fail("exponent outside a 32-bit real's range", bits, field);
  if (!within_half_unit(std::fabs(static_cast<double>(value)), mantissa, exponent - 7)) {
    fail("exponent form not rounded to nearest", bits, field);
  }
}

void check_real_field(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const auto rendered = textio::real_field(value);
  const std::string_view field(rendered.data(), rendered.size());
  if (field.size() != 15) fail("a real field not 15 bytes", bits, field);
  const float magnitude = std::fabs(value);
  if (value == 0.0f) {
    if (field != "  0.0000000E+00") fail("zero", bits, field);
  } else if (std::isnan(value)) {
    if (field != " NaN           ") fail("NaN", bits, field);
  } else if (std::isinf(value)) {
    if (field != (value > 0 ? " Infinity      " : " -Infinity     ")) fail("infinity", bits, field);
  } else if (magnitude >= 0.1f && magnitude < 10000000.0f) {
    check_fixed_form(value, bits, field);
  } else {
    check_exponent_form(value, bits, field);
  }
}

void check_integer_field(std::int32_t value) {
  const auto rendered = textio::integer_field(value);
  const std::string_view field(rendered.data(), rendered.size());
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if (field.size() != 12) fail("an integer field not 12 bytes", bits, field);
  const std::size_t start = field.find_first_not_of(' ');
  if (start == 0 || start == std::string_view::npos) fail("integer field not right-aligned after a blank", bits, field);
  const std::string text(field.substr(start));
  char* end = nullptr;
  const long long read_back = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || read_back != value) fail("integer field does not read back", bits, field);
  if (text != std::to_string(value)) fail("integer field not in its shortest form", bits, field);
}

void collect(void* records, std::string_view record) {
  static_cast<std::vector<std::string>*>(records)->emplace_back(record);
}

void check_row(const std::vector<float>& values) {
  std::vector<std::string> records;
  textio::RecordLayout layout(textio::kLineWidth, collect, &records);
  std::string expected;
  for (float value : values) {
    layout.add(value);
    const auto field = textio::real_field(value);
    expected.append(field.data(), field.size());
  }
  layout.finish();
  const std::size_t n = values.size() - 1;  // the values after the temperature
  if (records.size() != 1 + n / 5) fail("a row on the wrong number of lines", 0, records.front());
  std::string joined;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const std::string& record = records[k];
    const std::size_t fields = std::min<std::size_t>(values.size() - 5 * k, 5);  // 5 to a line
    if (record.size() != 15 * fields + 2 || record.compare(record.size() - 2, 2, "\r\n") != 0) {
      fail("a row's line not whole fields and CR LF", 0, record);
    }
    joined += record.substr(0, record.size() - 2);
  }
  if (joined != expected) fail("a row's fields differ from the fields alone", 0, joined);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<float> row;
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, data + at, 4);
    check_real_field(std::bit_cast<float>(bits));
    check_integer_field(std::bit_cast<std::int32_t>(bits));
    row.push_back(std::bit_cast<float>(bits));
  }
  if (!row.empty()) check_row(row);
  return 0;
}
