// Free-format input: the read operation on bytes held in memory,
// through the same line rules as the console, and FREE_READ on real streams.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#include "textio/free_read.h"
#include "textio/input_lines.h"
#include "textio/line_source.h"
#include "textio/list_read.h"
#include "textio/number_syntax.h"
#include "textio/units.h"

namespace textio {
namespace {

// ---------------------------------------------------------------------------
// Items of a read operation and what they should hold afterwards.

// What every item holds before the read, so "unchanged" can be seen.
constexpr std::int32_t kIntegerBefore = 0x5EED;
// 7777.75 is exact in a float, so an untouched real item compares equal bit for bit.
constexpr float kRealBefore = 7777.75f;

// One item's expected state. Kind picks whether the integer or the real field is compared; the
// other field is ignored.
struct Expected {
  enum class Kind { Unchanged, Integer, Real };
  Kind kind = Kind::Unchanged;
  std::int32_t integer = 0;
  float real = 0.0f;
};

constexpr Expected U{};  // the item keeps its value from before
constexpr Expected I(std::int32_t value) { return {Expected::Kind::Integer, value, 0.0f}; }
constexpr Expected R(float value) { return {Expected::Kind::Real, 0, value}; }
// States a value by its bits, for cases such as the smallest subnormal, the largest float and
// minus zero, where a decimal literal would be less plain.
constexpr Expected R_bits(std::uint32_t bits) { return R(std::bit_cast<float>(bits)); }

// The layouts of the three read operations of the dialogue: 'i' is
// a 32-bit integer item, 'r' a 32-bit real item.
constexpr std::string_view kOneInteger = "i";
constexpr std::string_view kTwoReals = "rr";
constexpr std::string_view kTwoIntegers = "ii";

// Nine significant digits tell any two floats apart, and the hex bits make every difference
// visible in a failure message. Comparing these strings therefore compares the bits exactly.
std::string described(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g (0x%08X)", static_cast<double>(value), std::bit_cast<std::uint32_t>(value));
  return text;
}

// The items of one read operation, laid out as `layout` says, each holding
// its value from before.
class Items {
 public:
  // Item k points at slot k of whichever array its letter picks, and any letter other than 'i'
  // means a real. The other array's slot k stays unused. Both arrays hold eight slots, so a layout
  // may have at most eight letters.
  explicit Items(std::string_view layout) : layout_(layout) {
    integers_.fill(kIntegerBefore);
    reals_.fill(kRealBefore);
    for (std::size_t k = 0; k < layout.size(); ++k) {
      if (layout[k] == 'i') {
        list_.emplace_back(&integers_[k]);
      } else {
        list_.emplace_back(&reals_[k]);
      }
    }
  }
  // Copying is deleted because list_ holds pointers into this object's own arrays; a copy would
  // still point at the original's slots.
  Items(const Items&) = delete;
  Items& operator=(const Items&) = delete;

  std::span<const ReadItem> list() const { return list_; }

  // Compares every item exactly, reals by their bits.
  void expect(const std::vector<Expected>& expected) const {
    // ASSERT here returns from expect only. A case stating the wrong number of items reports this
    // and skips its item checks.
    ASSERT_EQ(layout_.size(), expected.size()) << "a case states every item";
    for (std::size_t k = 0; k < layout_.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "item " << k + 1);
      const bool unchanged = expected[k].kind == Expected::Kind::Unchanged;
      if (layout_[k] == 'i') {
        // A case may not expect a real in an integer item or the reverse; such a mismatch stops
        // the check for that item.
        ASSERT_NE(Expected::Kind::Real, expected[k].kind);
        EXPECT_EQ(unchanged ? kIntegerBefore : expected[k].integer, integers_[k]);
      } else {
        ASSERT_NE(Expected::Kind::Integer, expected[k].kind);
        // Compared as text made by described, so minus zero against plus zero, or any one-bit
        // difference, fails.
        EXPECT_EQ(described(unchanged ? kRealBefore : expected[k].real), described(reals_[k]));
      }
    }
  }

 private:
  std::string layout_;
  std::array<std::int32_t, 8> integers_{};
  std::array<float, 8> reals_{};
  std::vector<ReadItem> list_;
};

// Escapes line ends, tabs, control bytes and bytes beyond ASCII so the scoped trace shows the
// input on one line. Text past 120 characters is cut, which keeps the 2049-byte cases readable.
std::string printable(std::string_view bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    if (byte == '\n') {
      text += "\\n";
    } else if (byte == '\r') {
      text += "\\r";
    } else if (byte == '\t') {
      text += "\\t";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text.size() > 120 ? text.substr(0, 120) + "..." : text;
}

// A console input unit whose whole input, `bytes`, has already been read from
// its stream: the real line rules, applied to bytes in memory.
TEXT_UNIT unit_holding(std::string_view bytes) {
  TEXT_UNIT unit;
  unit.number = kConsoleInputUnit;
  unit.name = "CONIN$";
  unit.read_ahead = bytes;
  // Set together with read_ahead, so running out of these bytes is the end of input, error 24 in
  // the cases below, rather than a wait for more.
  unit.input_exhausted = true;
  return unit;
}

// One read operation on `unit`, with a line source made afresh as FREE_READ
// makes it.
ReadStatus read_operation(TEXT_UNIT& unit, const Items& items, std::size_t max_line_bytes = kMaxLineBytes) {
  // Builds a new UnitLineSource for each operation, as FREE_READ does. Whatever an operation
  // leaves of its current line is not carried over, while lines not yet taken stay in the unit for
  // the next operation, as FreeReadSequence shows.
  UnitLineSource lines(unit, max_line_bytes);
  return read_list(lines, items.list());
}

// ---------------------------------------------------------------------------
// Tables of single read operations.

struct Case {
  const char* name;
  std::string_view layout;
  std::string input;
  std::int32_t error;  // 0, or the error number the operation ends with
  std::vector<Expected> items;
};

// Each case gets fresh items and a fresh unit, so no case sees another's leftover input. Input
// held in memory must always end with a zero system error.
void run_cases(const std::vector<Case>& cases, std::size_t max_line_bytes = kMaxLineBytes) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " -- input \"" << printable(c.input) << "\"");
    Items items(c.layout);
    TEXT_UNIT unit = unit_holding(c.input);
    ReadStatus status = read_operation(unit, items, max_line_bytes);
    EXPECT_EQ(c.error, status.error);
    EXPECT_EQ(0, status.system_error) << "input held in memory has no system error";
    items.expect(c.items);
  }
}

// The dialogue's own inputs. Integer items truncate real forms toward zero, a logical T stores -1,
// and a lone comma or the part after a slash leaves items alone. Two values split over two lines
// still fill one operation.
TEST(FreeReadWorkedInputs, EveryRowOfThePartGivesItsResult) {
  run_cases({
      {"number of phases", kOneInteger, "3\n", 0, {I(3)}},
      {"a real form is truncated", kOneInteger, "3.9\n", 0, {I(3)}},
      {"truncated toward zero", kOneInteger, "-2.7\n", 0, {I(-2)}},
      {"extra values are discarded", kOneInteger, "3 4 5\n", 0, {I(3)}},
      {"a logical true", kOneInteger, "t\n", 0, {I(-1)}},
      {"a lone comma", kOneInteger, ",\n", 0, {U}},
      {"letters", kOneInteger, "abc\n", 59, {U}},
      {"a coefficient pair", kTwoReals, "-7000 2.5\n", 0, {R(-7000.0f), R(2.5f)}},
      {"separated by a comma", kTwoReals, "-7000,2.5\n", 0, {R(-7000.0f), R(2.5f)}},
      {"a comma between blanks", kTwoReals, "-7000 , 2.5\n", 0, {R(-7000.0f), R(2.5f)}},
      {"over two lines", kTwoReals, "-7000\n2.5\n", 0, {R(-7000.0f), R(2.5f)}},
      {"a slash after the first", kTwoReals, "1e4/\n", 0, {R(10000.0f), U}},
      {"a repeat count", kTwoReals, "2*0\n", 0, {R(0.0f), R(0.0f)}},
      {"a comma, then 2.5", kTwoReals, ",2.5\n", 0, {U, R(2.5f)}},
      {"a comma, then 2.5 on the next line", kTwoReals, ",\n2.5\n", 0, {U, R(2.5f)}},
      {"a bad second value", kTwoReals, "1.5 x\n", 59, {R(1.5f), U}},
      {"temperature range", kTwoIntegers, "300 1500\n", 0, {I(300), I(1500)}},
      {"real forms for integers", kTwoIntegers, "300.0,1500.9\n", 0, {I(300), I(1500)}},
  });
}

// Error 59 leaves the item whose token is malformed, and every later item, as they were. Items
// filled before it keep their new values, as the cases with a good first value show.
TEST(FreeReadSyntax, AMalformedTokenIsError59) {
  run_cases({
      {"a letter inside", kOneInteger, "12a\n", 59, {U}},
      {"a byte beyond ASCII", kOneInteger, "\xB0\n", 59, {U}},
      {"two signs in a row", kOneInteger, "+-1\n", 59, {U}},
      {"two signs in a row in the exponent", kTwoReals, "1e+-2\n", 59, {U, U}},
      {"a sign alone", kOneInteger, "-\n", 59, {U}},
      {"a point alone", kOneInteger, ".\n", 59, {U}},
      {"no digit after the last sign", kTwoReals, "5-\n", 59, {U, U}},
      {"two points", kTwoReals, "1.2.3\n", 59, {U, U}},
      {"two exponent letters", kTwoReals, "1e5e5\n", 59, {U, U}},
      {"a point in the exponent", kTwoReals, "1e5.5\n", 59, {U, U}},
      {"no digit after the last of several signs", kOneInteger, "1-2-\n", 59, {U}},
      {"no digit before the letter", kTwoReals, ".e5\n", 59, {U, U}},
      {"an exponent letter first", kTwoReals, "e5\n", 59, {U, U}},
      {"an exponent letter without digits (chosen)", kTwoReals, "1.5e\n", 59, {U, U}},
      {"an exponent sign without digits", kTwoReals, "1.5e+\n", 59, {U, U}},
      {"a D exponent without digits", kOneInteger, "1d\n", 59, {U}},
      {"a point not followed by a logical letter", kOneInteger, ".x\n", 59, {U}},
      {"a closing parenthesis", kOneInteger, ")\n", 59, {U}},
      {"a closing parenthesis after a value", kTwoIntegers, "5 )\n", 59, {I(5), U}},
      {"a closing parenthesis ends a token", kTwoIntegers, "5)\n", 59, {I(5), U}},
      {"a repeat star without a count", kTwoIntegers, "*5\n", 59, {U, U}},
      {"a repeat count of zero (chosen)", kTwoIntegers, "0*5\n", 59, {U, U}},
      {"a repeat count with a sign (chosen)", kTwoIntegers, "+2*5\n", 59, {U, U}},
      {"a repeat count with a point (chosen)", kTwoIntegers, "2.*5\n", 59, {U, U}},
      {"a repeat count beyond 32 bits", kTwoIntegers, "2147483648*5\n", 59, {U, U}},
      {"a repeated value with a count of its own (chosen)", kTwoIntegers, "2*3*4\n", 59, {U, U}},
      {"a repeated malformed value", kTwoIntegers, "2*x\n", 59, {U, U}},
      {"a quoted text of 2049 bytes", kOneInteger, "'" + std::string(2049, 'a') + "'\n", 59, {U}},
      {"a quoted text over two lines, 2049 bytes",
       kOneInteger,
       "'" + std::string(2000, 'a') + "\n" + std::string(49, 'a') + "'\n",
       59,
       {U}},
      {"a value after the first is malformed", kTwoReals, "1.5,x\n", 59, {R(1.5f), U}},
  });
}

// The tokens that pass, and the text strtof and strtod are given.
TEST(FreeReadSyntax, AWellFormedTokenIsNormalisedForTheCLibrary) {
  // c_text is what the C library receives. D and Q exponent letters become E, and a sign after a
  // digit starts an exponent, so "1+2" becomes "1E+2" while integer_form stays true. The two flags
  // are checked separately from the text.
  struct TokenCase {
    std::string_view token;
    std::string_view c_text;
    bool integer_form;
    bool has_exponent;
  };
  const TokenCase cases[] = {
      {"300", "300", true, false},   {"+7", "+7", true, false},         {"-12", "-12", true, false},
      {"1+2", "1E+2", true, true},   {"1.5", "1.5", false, false},      {".5", ".5", false, false},
      {"5.", "5.", false, false},    {"1E3", "1E3", false, true},       {"2.5d-1", "2.5E-1", false, true},
      {"-3q2", "-3E2", false, true}, {"1.0-2", "1.0E-2", false, true},  {"7e+05", "7E+05", false, true},
      {"1.D0", "1.E0", false, true}, {"-.5Q-3", "-.5E-3", false, true},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.token);
    std::optional<NumberText> number = parse_number_token(c.token);
    ASSERT_TRUE(number.has_value());
    EXPECT_EQ(c.c_text, number->c_text);
    EXPECT_EQ(c.integer_form, number->integer_form);
    EXPECT_EQ(c.has_exponent, number->has_exponent);
  }
}

// Integer items take integer-form tokens only within range. Real-form tokens are truncated and
// only their low 32 bits kept: 1e10 is 10000000000, and subtracting 2 * 4294967296 leaves
// 1410065408, while 2147483648.0 keeps 0x80000000, the smallest integer. Real items get the float
// nearest the decimal text, rounded once.
TEST(FreeReadConversion, ANumberIsStoredByTheConversionTable) {
  run_cases({
      // Integer items from integer-form tokens.
      {"the largest integer", kOneInteger, "2147483647\n", 0, {I(2147483647)}},
      {"the smallest integer", kOneInteger, "-2147483648\n", 0, {I(-2147483647 - 1)}},
      {"a plus sign and leading zeros", kOneInteger, "+0007\n", 0, {I(7)}},
      {"minus zero", kOneInteger, "-0\n", 0, {I(0)}},
      // Integer items from real-form tokens: truncated, low 32 bits kept.
      {"a D exponent", kOneInteger, "2.5d1\n", 0, {I(25)}},
      {"a sign exponent after a point", kOneInteger, "1.0+2\n", 0, {I(100)}},
      {"below one", kOneInteger, "-0.5\n", 0, {I(0)}},
      {"2^31 wraps", kOneInteger, "2147483648.0\n", 0, {I(-2147483647 - 1)}},
      {"below -2^31 wraps", kOneInteger, "-2147483649.9\n", 0, {I(2147483647)}},
      {"2^32 plus a half", kOneInteger, "4294967296.5\n", 0, {I(0)}},
      {"1e10 keeps its low 32 bits", kOneInteger, "1e10\n", 0, {I(1410065408)}},
      {"-1e10 keeps its low 32 bits", kOneInteger, "-1e10\n", 0, {I(-1410065408)}},
      {"-2^32-1", kOneInteger, "-4294967297.0\n", 0, {I(-1)}},
      {"beyond 2^53, exact", kOneInteger, "9007199254740995.0\n", 0, {I(4)}},
      {"1e20", kOneInteger, "1e20\n", 0, {I(1661992960)}},
      {"1e300, a multiple of 2^32", kOneInteger, "1e300\n", 0, {I(0)}},
      {"below the smallest double", kOneInteger, "1e-400\n", 0, {I(0)}},
      // Real items: the nearest float to the decimal text.
      {"an integer form is a real", kTwoReals, "5 -12\n", 0, {R(5.0f), R(-12.0f)}},
      {"a sign exponent in an integer form", kTwoReals, "1+2 1-2\n", 0, {R(100.0f), R(0.01f)}},
      {"D and Q exponents", kTwoReals, "2.5d-1 -3q2\n", 0, {R(0.25f), R(-300.0f)}},
      {"a sign exponent after a point", kTwoReals, "1.0-2 .5\n", 0, {R(0.01f), R(0.5f)}},
      {"2^24 + 1 ties to even", kTwoReals, "16777217 16777219\n", 0, {R(16777216.0f), R(16777220.0f)}},
      {"the largest float", kTwoReals, "3.4028235e38 -3.4028235e38\n", 0, {R_bits(0x7F7FFFFF), R_bits(0xFF7FFFFF)}},
      {"the smallest subnormal", kTwoReals, "1e-45 1.4e-45\n", 0, {R_bits(0x00000001), R_bits(0x00000001)}},
      {"below the smallest: zero, no error", kTwoReals, "1e-50 -1e-50\n", 0, {R_bits(0x00000000), R_bits(0x80000000)}},
      {"below the smallest double", kTwoReals, "1e-400 0\n", 0, {R(0.0f), R(0.0f)}},
      // Rounding the decimal text once, not through a double.
      // Found by searching the midpoints m between neighbouring floats from 1.0
      // upward for the shortest "%.17g" text where strtof(text) differs from
      // (float)strtod(text): the double of such a text is m itself, and ties
      // to even then pick the wrong neighbour.
      {"just above the midpoint of 1 and its successor",
       kTwoReals,
       "1.0000000596046448 1.0000001788139343\n",
       0,
       {R_bits(0x3F800001), R_bits(0x3F800001)}},
      // Just below that midpoint: 1.0f either way (the double rounds to the
      // midpoint, whose tie goes to the even 1.0f), so this text alone cannot
      // tell the two methods apart; the row above can.
      {"just below the midpoint of 1 and its successor",
       kTwoReals,
       "1.00000005960464477539062499 1\n",
       0,
       {R_bits(0x3F800000), R(1.0f)}},
      {"just below the midpoint, odd lower neighbour",
       kTwoReals,
       "1.000000178813934326171874999 1\n",
       0,
       {R_bits(0x3F800001), R(1.0f)}},
      {"just below the overflow midpoint: the largest float, no error",
       kTwoReals,
       "3.40282356779733661637539395458142568447e38 1\n",
       0,
       {R_bits(0x7F7FFFFF), R(1.0f)}},
      {"just above half the smallest subnormal",
       kTwoReals,
       "7.0064923216240854e-46 1\n",
       0,
       {R_bits(0x00000001), R(1.0f)}},
      // Logical values.
      {"logical values into reals", kTwoReals, ".TRUE. .false.\n", 0, {R(-1.0f), R(0.0f)}},
      {"only the first letter counts", kTwoIntegers, "Tomato Fig\n", 0, {I(-1), I(0)}},
      {"logical letters in both cases", kTwoIntegers, "T f\n", 0, {I(-1), I(0)}},
      {"a point before the letter", kTwoIntegers, ".t .F\n", 0, {I(-1), I(0)}},
      {"a logical token ends at a comma", kTwoIntegers, "t,f\n", 0, {I(-1), I(0)}},
      {"a logical token ends at a slash", kTwoIntegers, "T/5\n", 0, {I(-1), U}},
      {"a star does not end a logical token", kTwoIntegers, "T*2 5\n", 0, {I(-1), I(5)}},
  });
}

// Error 64 means a well-formed token the item cannot hold. Examples are an integer form outside 32
// bits, or an integer form with a sign exponent such as "1+2" in an integer item, although "1.0+2"
// stores 100. Float overflow, quoted text and parentheses also give 64.
TEST(FreeReadConversion, AValueTheItemCannotTakeIsError64) {
  run_cases({
      {"above the largest integer", kOneInteger, "2147483648\n", 64, {U}},
      {"below the smallest integer", kOneInteger, "-2147483649\n", 64, {U}},
      {"far beyond 64 bits", kOneInteger, "99999999999999999999999\n", 64, {U}},
      {"a sign after a digit", kOneInteger, "1+2\n", 64, {U}},
      {"several signs after digits", kOneInteger, "1+2+3\n", 64, {U}},
      {"several minus signs after digits", kOneInteger, "1-2-3\n", 64, {U}},
      {"several signs after digits, second of two integers", kTwoIntegers, "5 -1-2+3\n", 64, {I(5), U}},
      {"several signs after digits for a real", kTwoReals, "1-2-3\n", 64, {U, U}},
      {"a real form beyond the largest double", kOneInteger, "1e400\n", 64, {U}},
      {"a real beyond the largest float", kTwoReals, "3.4028236e38\n", 64, {U, U}},
      {"a negative real beyond the largest float", kTwoReals, "-1e39\n", 64, {U, U}},
      {"at the overflow midpoint", kTwoReals, "3.40282356779733661637539395458142568448e38\n", 64, {U, U}},
      {"the second real overflows", kTwoReals, "1 1q39\n", 64, {R(1.0f), U}},
      {"a quoted text", kOneInteger, "'abc'\n", 64, {U}},
      {"a text in double quotes", kTwoReals, "\"abc\"\n", 64, {U, U}},
      {"a quoted text of 2048 bytes", kOneInteger, "'" + std::string(2048, 'a') + "'\n", 64, {U}},
      {"a doubled quote counts as one byte", kOneInteger, "'" + std::string(2047, 'a') + "'''\n", 64, {U}},
      {"a quoted text over two lines", kOneInteger, "'ab\ncd'\n", 64, {U}},
      {"a complex constant (chosen)", kTwoReals, "(1.0,2.0)\n", 64, {U, U}},
      {"an opening parenthesis alone (chosen)", kOneInteger, "(\n", 64, {U}},
  });
}

// A count r*v fills up to r items with v, each copy converted for its own item, and copies beyond
// the last item are dropped. "r*" with no value is r nulls, which leave their items alone and take
// the separator that follows as their own.
TEST(FreeReadRepeat, ARepeatCountFillsSeveralItems) {
  run_cases({
      {"two copies", kTwoReals, "2*1.5\n", 0, {R(1.5f), R(1.5f)}},
      {"more copies than items", kTwoReals, "3*1.5\n", 0, {R(1.5f), R(1.5f)}},
      {"one copy", kTwoIntegers, "1*7 8\n", 0, {I(7), I(8)}},
      {"leading zeros in the count", kTwoIntegers, "02*4\n", 0, {I(4), I(4)}},
      {"after a value", "iii", "1 2*3\n", 0, {I(1), I(3), I(3)}},
      {"each copy converted for its own item", "ir", "2*1.5\n", 0, {I(1), R(1.5f)}},
      {"a copy the second item refuses", "ri", "2*3000000000\n", 64, {R(3.0e9f), U}},
      {"repeated logical", kTwoIntegers, "2*T\n", 0, {I(-1), I(-1)}},
      {"repeated quoted text", kTwoIntegers, "2*'a'\n", 64, {U, U}},
      {"nulls, then a blank", kTwoIntegers, "2* \n", 0, {U, U}},
      {"nulls at the end of the line", kTwoIntegers, "2*\n", 0, {U, U}},
      {"nulls, then a value on the next line", "iii", "2*\n5\n", 0, {U, U, I(5)}},
      {"nulls, then a blank and a value", "iii", "2* 5\n", 0, {U, U, I(5)}},
      {"nulls and their comma", "iii", "2*,5\n", 0, {U, U, I(5)}},
      {"nulls, a blank and a comma: one separator", "iii", "2* ,5\n", 0, {U, U, I(5)}},
      {"nulls and a tab", "iii", "2*\t5\n", 0, {U, U, I(5)}},
      {"nulls, then a comma after their comma", "iiii", "2*,,5\n", 0, {U, U, U, I(5)}},
      {"a repeated slash", "iii", "2*/ 5\n", 0, {U, U, U}},
      {"a pending count is dropped at the end", kOneInteger, "5*9\n", 0, {I(9)}},
  });
}

// A slash ends the operation at once. Later items keep their values and nothing after the slash is
// scanned, so even a ")" or an open quote there gives no error.
TEST(FreeReadSlash, ASlashLeavesTheRemainingItemsAlone) {
  run_cases({
      {"a slash alone", kTwoReals, "/\n", 0, {U, U}},
      {"after a value", kTwoReals, "1e4/\n", 0, {R(10000.0f), U}},
      {"after a blank", kTwoIntegers, "1 / 2\n", 0, {I(1), U}},
      {"after a comma", kTwoIntegers, "1,/\n", 0, {I(1), U}},
      {"after a null", kTwoIntegers, ",/ 2\n", 0, {U, U}},
      {"on a continuation line", kTwoIntegers, "1\n/\n", 0, {I(1), U}},
      {"nothing after it is scanned", kTwoIntegers, "/x)'\n", 0, {U, U}},
      {"after the last item it is never seen", kTwoIntegers, "1 2/\n", 0, {I(1), I(2)}},
  });
}

// A comma with no value since the last separator is a null, while a comma after a value, with or
// without blanks, only separates. A comma first on a continuation line separates; one first on the
// operation's first non-blank line is a null.
TEST(FreeReadNulls, ACommaWithoutAValueLeavesTheItemAlone) {
  run_cases({
      {"a leading comma", kTwoIntegers, ",5\n", 0, {U, I(5)}},
      {"a leading comma after blanks", kTwoIntegers, "  ,5\n", 0, {U, I(5)}},
      {"two leading commas", "iii", ",,5\n", 0, {U, U, I(5)}},
      {"a comma after a comma", "iii", "5,,7\n", 0, {I(5), U, I(7)}},
      {"blanks between the commas", "iii", "5, ,7\n", 0, {I(5), U, I(7)}},
      {"blanks around both commas", "iii", "5 , , 7\n", 0, {I(5), U, I(7)}},
      {"a tab between the commas", "iii", "5,\t,7\n", 0, {I(5), U, I(7)}},
      {"a comma after a value is a separator", kTwoIntegers, "5 ,7\n", 0, {I(5), I(7)}},
      {"a comma ends a line, a comma starts the next", "iii", "5,\n,7\n", 0, {I(5), U, I(7)}},
      {"a comma first on a continuation line is a separator (chosen)", kTwoIntegers, "5\n,7\n", 0, {I(5), I(7)}},
      {"a comma first on the first non-blank line is leading", kTwoIntegers, "\n  \n,5\n", 0, {U, I(5)}},
      {"a lone comma, then the value on the next line", kTwoIntegers, ",\n5\n", 0, {U, I(5)}},
      {"trailing commas then the next line", "iii", "5,,\n7\n", 0, {I(5), U, I(7)}},
  });
}

// Blank lines are skipped while items remain. Running out of input before the last item, or inside
// a quoted text, is error 24, and items already filled keep their values.
TEST(FreeReadLines, AReadOperationTakesAsManyLinesAsItNeeds) {
  run_cases({
      {"empty lines before the value", kOneInteger, "\n\n\n3\n", 0, {I(3)}},
      {"blank and tab lines before the value", kOneInteger, "   \n\t \n 3\n", 0, {I(3)}},
      {"a value and a comma, the next on the next line", kTwoIntegers, "5,\n7\n", 0, {I(5), I(7)}},
      {"blank lines between the values", kTwoReals, "-7000\n\n  \n2.5\n", 0, {R(-7000.0f), R(2.5f)}},
      {"a tab separates", kTwoIntegers, "300\t1500\n", 0, {I(300), I(1500)}},
      {"one value per line", "iii", "1\n2\n3\n", 0, {I(1), I(2), I(3)}},
      {"the input ends before the last item", kTwoIntegers, "300\n", 24, {I(300), U}},
      {"the input ends after blank lines", kTwoIntegers, "300\n\n \n", 24, {I(300), U}},
      {"the input ends inside a quoted text", kOneInteger, "'abc\n", 24, {U}},
  });
}

// Only one CR directly before an LF is dropped with it; any other CR stays in the line and makes
// its token malformed. A line holding just 0x1A, with or without a line end, is the end of input,
// but 0x1A with more on its line is an ordinary byte.
TEST(FreeReadLines, LineEndsAndTheEndOfInputFollowThePart) {
  run_cases({
      {"CR LF", kOneInteger, "3\r\n", 0, {I(3)}},
      {"CR LF on both lines", kTwoReals, "-7000\r\n2.5\r\n", 0, {R(-7000.0f), R(2.5f)}},
      {"LF alone", kTwoReals, "-7000\n2.5\n", 0, {R(-7000.0f), R(2.5f)}},
      {"CR LF, then LF alone", kTwoIntegers, "1\r\n2\n", 0, {I(1), I(2)}},
      {"an empty CR LF line is skipped", kOneInteger, "\r\n3\r\n", 0, {I(3)}},
      {"a last line without a line feed", kOneInteger, "3", 0, {I(3)}},
      {"a second line without a line feed", kTwoIntegers, "1\r\n2", 0, {I(1), I(2)}},
      {"a CR not before an LF stays in the line", kTwoIntegers, "1\r2\n", 59, {U, U}},
      {"a CR at the end of the last line stays in it", kOneInteger, "3\r", 59, {U}},
      {"only one CR goes with the LF", kOneInteger, "3\r\r\n", 59, {U}},
      {"no input at all", kOneInteger, "", 24, {U}},
      {"only an empty line", kOneInteger, "\n", 24, {U}},
      {"the 0x1A line", kOneInteger, "\x1A\n", 24, {U}},
      {"the 0x1A line with CR LF", kOneInteger, "\x1A\r\n", 24, {U}},
      {"the 0x1A line without a line feed", kOneInteger, "\x1A", 24, {U}},
      {"the 0x1A line while a value is needed", kTwoIntegers, "1\n\x1A\n2\n", 24, {I(1), U}},
      {"0x1A with more on its line is a byte",
       kOneInteger,
       "\x1A"
       "5\n",
       59,
       {U}},
  });
}

TEST(FreeReadLines, ALineLongerThanTheLimitIsError22) {
  // The source is made with a limit of 8 bytes: the rule for a line that
  // cannot be held in memory, on a scale a test can reach.
  constexpr std::size_t kLimit = 8;
  // The count covers a line's bytes without its LF and without a CR directly before that LF. So
  // eight digits then CR LF fit in 8, while eight digits then a lone final CR make 9 bytes; blanks
  // count like any byte.
  run_cases(
      {
          {"exactly the limit", kOneInteger, "12345678\n", 0, {I(12345678)}},
          {"the limit with CR LF", kOneInteger, "12345678\r\n", 0, {I(12345678)}},
          {"the limit without a line feed", kOneInteger, "12345678", 0, {I(12345678)}},
          {"one byte more", kOneInteger, "123456789\n", 22, {U}},
          {"one byte more without a line feed", kOneInteger, "123456789", 22, {U}},
          {"a CR at the end of a last line counts", kOneInteger, "12345678\r", 22, {U}},
          {"blanks count too", kOneInteger, "         5\n", 22, {U}},
          {"a long continuation line", kTwoIntegers, "1\n2       9\n", 22, {I(1), U}},
      },
      kLimit);
}

// ---------------------------------------------------------------------------
// Read operations one after another on the same unit.

struct Step {
  // One read operation's layout, the error it must end with, and its items afterwards.
  std::string_view layout;
  std::int32_t error;
  std::vector<Expected> items;
};

struct SequenceCase {
  const char* name;
  std::string_view input;
  std::vector<Step> steps;
};

TEST(FreeReadSequence, EveryReadOperationStartsOnAFreshLine) {
  const std::vector<SequenceCase> cases = {
      {"extra values are lost", "3 4 5\n6\n", {{kOneInteger, 0, {I(3)}}, {kOneInteger, 0, {I(6)}}}},
      {"a pending repeat is dropped", "3*1\n2\n", {{kOneInteger, 0, {I(1)}}, {kOneInteger, 0, {I(2)}}}},
      {"what follows a slash is dropped", "/ 7\n8\n", {{kOneInteger, 0, {U}}, {kOneInteger, 0, {I(8)}}}},
      {"an operation over two lines, then the next",
       "1\n2 3\n4\n",
       {{kTwoIntegers, 0, {I(1), I(2)}}, {kOneInteger, 0, {I(4)}}}},
      {"a leading comma on the first line of the second operation",
       "1\n,2\n",
       {{kOneInteger, 0, {I(1)}}, {kTwoIntegers, 0, {U, I(2)}}}},
      {"the dialogue's three kinds",
       "2\r\n-7000 2.5\r\n300,1500\r\n",
       {{kOneInteger, 0, {I(2)}}, {kTwoReals, 0, {R(-7000.0f), R(2.5f)}}, {kTwoIntegers, 0, {I(300), I(1500)}}}},
      {"the input ends at the start of an operation", "3\n", {{kOneInteger, 0, {I(3)}}, {kOneInteger, 24, {U}}}},
      {"the input ends after the values of the last line", "3 4\n", {{kOneInteger, 0, {I(3)}}, {kOneInteger, 24, {U}}}},
      {"the 0x1A line at the start of an operation",
       "3\n\x1A\r\n4\n",
       {{kOneInteger, 0, {I(3)}}, {kOneInteger, 24, {U}}}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " -- input \"" << printable(c.input) << "\"");
    // One unit serves all steps, so each operation starts on the line after the one its
    // predecessor ended on. The rest of that line, a pending repeat, or anything after a slash is
    // discarded.
    TEXT_UNIT unit = unit_holding(c.input);
    for (std::size_t k = 0; k < c.steps.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "read operation " << k + 1);
      // Fresh items for each step, so U means untouched by this operation alone.
      Items items(c.steps[k].layout);
      EXPECT_EQ(c.steps[k].error, read_operation(unit, items).error);
      items.expect(c.steps[k].items);
    }
  }
}

// ---------------------------------------------------------------------------
// The core on a line source that says exactly what happens.

class ScriptedLines final : public LineSource {
 public:
  // One scripted answer to next_line; line is used only when the status is Line.
  struct Event {
    LineOutcome outcome;
    std::string line;
  };
  explicit ScriptedLines(std::vector<Event> events) : events_(std::move(events)) {}
  // Hands out the events in order; once they run out, every call reports end of input with no
  // system error. The caller's line is overwritten only for a Line event, so a failure leaves it
  // as it was.
  LineOutcome next_line(std::string& line) override {
    if (next_ == events_.size()) return {LineStatus::EndOfInput, 0};
    const Event& event = events_[next_++];
    if (event.outcome.status == LineStatus::Line) line = event.line;
    return event.outcome;
  }
  // Counts the calls answered from the script, up to its size; calls past the end are not counted.
  std::size_t lines_taken() const { return next_; }

 private:
  std::vector<Event> events_;
  std::size_t next_ = 0;
};

ScriptedLines::Event line(std::string text) { return {{LineStatus::Line, 0}, std::move(text)}; }
// A failure event's text stays empty; next_line never copies it.
ScriptedLines::Event failure(LineStatus status, int system_error) { return {{status, system_error}, ""}; }

// Each failing status maps to its own error number: ReadFailed to 39, EndOfInput to 24 and TooLong
// to 22. The system error passes through unchanged, EPIPE on a pipe's end and zero on a file's.
// Items filled before the failure keep their values.
TEST(FreeReadCore, ASourceFailureEndsTheOperationWithItsNumberAndSystemError) {
  struct FailureCase {
    const char* name;
    std::vector<ScriptedLines::Event> events;
    std::int32_t error;
    int system_error;
    std::vector<Expected> items;
  };
  const std::vector<FailureCase> cases = {
      {"a failed read at the start", {failure(LineStatus::ReadFailed, EIO)}, 39, EIO, {U, U}},
      {"a failed read on the second line", {line("1"), failure(LineStatus::ReadFailed, EIO)}, 39, EIO, {I(1), U}},
      {"the end of a pipe", {line("1"), failure(LineStatus::EndOfInput, EPIPE)}, 24, EPIPE, {I(1), U}},
      {"the end of a file", {line(""), failure(LineStatus::EndOfInput, 0)}, 24, 0, {U, U}},
      {"a line too long", {line("1"), failure(LineStatus::TooLong, 0)}, 22, 0, {I(1), U}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLines lines(c.events);
    Items items(kTwoIntegers);
    ReadStatus status = read_list(lines, items.list());
    EXPECT_EQ(c.error, status.error);
    EXPECT_EQ(c.system_error, status.system_error);
    items.expect(c.items);
  }
}

// Once both items are filled from "1 2 3", read_list asks for no further line. The 3 is discarded
// and the line "4" is never taken.
TEST(FreeReadCore, AnOperationTakesOneLineWhenItIsEnoughAndNoneBeyond) {
  ScriptedLines lines({line("1 2 3"), line("4")});
  Items items(kTwoIntegers);
  EXPECT_EQ(0, read_list(lines, items.list()).error);
  EXPECT_EQ(1u, lines.lines_taken());
  items.expect({I(1), I(2)});
}

// ---------------------------------------------------------------------------
// Lines from a file descriptor.

struct Pipe {
  // Both ends stay -1 until pipe() succeeds; a failure there is an EXPECT failure, not an abort.
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int ends[2];
    EXPECT_EQ(0, ::pipe(ends));
    read_end = ends[0];
    write_end = ends[1];
  }
  // Goes through close_write_end, so the write end is not closed a second time after an explicit
  // close.
  ~Pipe() {
    close_write_end();
    ::close(read_end);
  }
  // Nothing reads while the test writes, so each write must fit in the pipe's buffer at once or
  // the test blocks. A short write fails the assertion.
  void write(std::string_view bytes) const {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::write(write_end, bytes.data(), bytes.size()));
  }
  // Safe to call twice: the end is marked -1 after its first close.
  void close_write_end() {
    if (write_end >= 0) ::close(write_end);
    write_end = -1;
  }
};

// A console unit on fd with nothing read ahead, so every line must come from the descriptor.
TEXT_UNIT unit_on(int fd) {
  TEXT_UNIT unit;
  unit.number = kConsoleInputUnit;
  unit.name = "CONIN$";
  unit.fd = fd;
  return unit;
}

TEST(FreeReadFromDescriptor, LinesComeFromThePipeAcrossReadChunks) {
  // Longer than one read chunk (4096 bytes), with lines across its borders.
  const std::string blanks(5000, ' ');
  Pipe pipe;
  // Trace: the first operation takes 2. The second finds only -7000 on its 10005-byte line and
  // goes on to "2.5 9", dropping the 9. The third skips the line of 5000 blanks and reads 300,1500
  // from a last line with no line feed.
  pipe.write("2\r\n" + blanks + "-7000" + blanks + "\r\n2.5 9\n" + blanks + "\n300,1500");
  // Closing the write end lets the fourth read see the end of input instead of waiting for more
  // bytes.
  pipe.close_write_end();
  TEXT_UNIT unit = unit_on(pipe.read_end);

  Items phases(kOneInteger);
  EXPECT_EQ(0, read_operation(unit, phases).error);
  phases.expect({I(2)});
  Items pair(kTwoReals);
  EXPECT_EQ(0, read_operation(unit, pair).error);
  pair.expect({R(-7000.0f), R(2.5f)});
  Items range(kTwoIntegers);
  EXPECT_EQ(0, read_operation(unit, range).error);
  range.expect({I(300), I(1500)});

  Items after_the_end(kOneInteger);
  ReadStatus status = read_operation(unit, after_the_end);
  EXPECT_EQ(24, status.error);
  EXPECT_EQ(EPIPE, status.system_error) << "the end of a pipe is a broken pipe";
}

TEST(FreeReadFromDescriptor, ALineArrivingInPiecesIsJoined) {
  // The first line is complete, the second arrives in two writes; the reader
  // hands out the first line without waiting for the second.
  Pipe pipe;
  // The unfinished "2" stays in the unit after the first operation. The second operation joins it
  // with the later "5" to read 25, not 2 or 5.
  pipe.write("1\n2");
  TEXT_UNIT unit = unit_on(pipe.read_end);
  Items first(kOneInteger);
  EXPECT_EQ(0, read_operation(unit, first).error);
  first.expect({I(1)});
  pipe.write("5\n");
  Items second(kOneInteger);
  EXPECT_EQ(0, read_operation(unit, second).error);
  second.expect({I(25)});
}

TEST(FreeReadFromDescriptor, TheEndOfAFileOrThe1ALineCarriesNoSystemError) {
  // A regular file's end carries system error 0, unlike the pipe's EPIPE above. The 0x1A line on a
  // pipe below carries 0 too.
  FILE* file = std::tmpfile();
  ASSERT_NE(nullptr, file);
  ASSERT_EQ(2u, std::fwrite("7\n", 1, 2, file));
  std::fflush(file);
  ::lseek(fileno(file), 0, SEEK_SET);
  TEXT_UNIT from_file = unit_on(fileno(file));
  Items value(kOneInteger);
  EXPECT_EQ(0, read_operation(from_file, value).error);
  // The same items a second time: the first read took 7, and this one runs out of input.
  ReadStatus status = read_operation(from_file, value);
  EXPECT_EQ(24, status.error);
  EXPECT_EQ(0, status.system_error);
  std::fclose(file);

  Pipe pipe;
  pipe.write("\x1A\r\n");
  TEXT_UNIT from_pipe = unit_on(pipe.read_end);
  status = read_operation(from_pipe, value);
  EXPECT_EQ(24, status.error);
  EXPECT_EQ(0, status.system_error) << "the 0x1A line is the console's end key, not a broken pipe";
}

TEST(FreeReadFromDescriptor, ALineHasNoLengthLimit) {
  // 100000 bytes in one line, through a regular file (a pipe would block).
  FILE* file = std::tmpfile();
  ASSERT_NE(nullptr, file);
  // 99998 zeros, a 1 and an LF make 100000 bytes in one line, with the value 1. The 50000-byte
  // limit below turns the same bytes into error 22.
  const std::string input = std::string(99998, '0') + "1\n";
  ASSERT_EQ(input.size(), std::fwrite(input.data(), 1, input.size(), file));
  std::fflush(file);
  ::lseek(fileno(file), 0, SEEK_SET);
  TEXT_UNIT unit = unit_on(fileno(file));
  Items value(kOneInteger);
  EXPECT_EQ(0, read_operation(unit, value).error);
  value.expect({I(1)});

  ::lseek(fileno(file), 0, SEEK_SET);
  TEXT_UNIT limited = unit_on(fileno(file));
  EXPECT_EQ(22, read_operation(limited, value, 50000).error);
  std::fclose(file);
}

TEST(FreeReadFromDescriptor, AnEndlessLineStopsAtTheLimitWithoutWaiting) {
  // The writer never ends the line; the source must not wait for its end.
  Pipe pipe;
  // Twenty bytes with no line feed, and the write end stays open. A source that waited for the
  // line's end would block forever, so error 22 shows it stops once it holds more than 8 bytes.
  pipe.write(std::string(20, '1'));
  TEXT_UNIT unit = unit_on(pipe.read_end);
  Items value(kOneInteger);
  EXPECT_EQ(22, read_operation(unit, value, 8).error);
}

TEST(FreeReadFromDescriptor, AFailedReadIsError39WithItsErrno) {
  struct FailureCase {
    const char* name;
    int fd;
    int system_error;
  };
  // Reading a directory fails with EISDIR; reading a write-only pipe end, or descriptor -1, fails
  // with EBADF. Each case is error 39 with the item untouched.
  int folder = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  Pipe pipe;
  const FailureCase cases[] = {
      {"a folder", folder, EISDIR},
      {"a descriptor open for writing only", pipe.write_end, EBADF},
      {"no descriptor", -1, EBADF},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TEXT_UNIT unit = unit_on(c.fd);
    Items value(kOneInteger);
    ReadStatus status = read_operation(unit, value);
    EXPECT_EQ(39, status.error);
    EXPECT_EQ(c.system_error, status.system_error);
    value.expect({U});
  }
  ::close(folder);
}

// ---------------------------------------------------------------------------
// FREE_READ itself, on the process's standard input, in a child process:
// its failures end the run.

// Makes `bytes` the whole of standard input, through a pipe.
void feed_standard_input(std::string_view bytes) {
  // The whole input is written before standard input is replaced, so it must fit in the pipe's
  // buffer. The write end is closed so the reader meets the end of input after these bytes.
  // Failures abort, since this runs in the child process of EXPECT_EXIT.
  int ends[2];
  if (::pipe(ends) != 0) std::abort();
  if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::close(ends[1]);
  ::dup2(ends[0], 0);
  ::close(ends[0]);
}

// The sum becomes the exit status, the only result the parent sees. A failing FREE_READ ends the
// child first, with its error number as the status. _Exit skips exit handlers and stream flushing.
void read_two_integers_and_exit_with_their_sum() {
  std::int32_t low = 0;
  std::int32_t high = 0;
  const ReadItem items[] = {&low, &high};
  FREE_READ(kConsoleInputUnit, items);
  std::_Exit(low + high);
}

TEST(FreeReadOnStandardInput, ReadsTheValuesFromStandardInput) {
  // First case: one operation reads 3 and 4 and drops the 5, so the status is 7. Second case: two
  // one-integer operations take 3, then the 4 of the next line, so the status is 4.
  EXPECT_EXIT(
      {
        feed_standard_input("3 4 5\n20,\r\n\n 30\n");
        read_two_integers_and_exit_with_their_sum();
      },
      testing::ExitedWithCode(3 + 4), "");
  EXPECT_EXIT(
      {
        feed_standard_input("3\n4 5\n20,\r\n\n 30\n");
        std::int32_t first = 0;
        const ReadItem one[] = {&first};
        FREE_READ(kConsoleInputUnit, one);
        FREE_READ(kConsoleInputUnit, one);
        std::_Exit(first);
      },
      testing::ExitedWithCode(4), "");
}

TEST(FreeReadOnStandardInput, AMalformedValueEndsTheRunWithError59) {
  // 0x3B is 59: the exit status is the error number, and the report must open standard error.
  EXPECT_EXIT(
      {
        feed_standard_input("abc\n");
        read_two_integers_and_exit_with_their_sum();
      },
      testing::ExitedWithCode(0x3B),
      "^dorvan: severe \\(59\\): list-directed I/O syntax error, unit -4, file CONIN\\$\n");
}

// 2147483648 is one past the largest 32-bit integer and has the integer form, so the error is 64,
// exit status 0x40.
TEST(FreeReadOnStandardInput, AConversionErrorEndsTheRunWithError64) {
  EXPECT_EXIT(
      {
        feed_standard_input("1 2147483648\n");
        read_two_integers_and_exit_with_their_sum();
      },
      testing::ExitedWithCode(0x40), "^dorvan: severe \\(64\\): input conversion error, unit -4, file CONIN\\$\n");
}

// One value for two items, then the pipe ends. The end carries EPIPE, so the system's text for it
// comes before the severe report, and the status is 24.
TEST(FreeReadOnStandardInput, TheEndOfAPipeIsReportedAsABrokenPipe) {
  EXPECT_EXIT(
      {
        feed_standard_input("300\n");
        read_two_integers_and_exit_with_their_sum();
      },
      testing::ExitedWithCode(0x18),
      "^dorvan: Broken pipe\ndorvan: severe \\(24\\): end-of-file during read, unit -4, file CONIN\\$\n");
}

// The 0x1A line ends the input with no system error, so no line of system text comes before the
// report.
TEST(FreeReadOnStandardInput, TheConsoleEndKeyIsReportedWithoutASystemError) {
  EXPECT_EXIT(
      {
        feed_standard_input("\x1A\r\n");
        read_two_integers_and_exit_with_their_sum();
      },
      testing::ExitedWithCode(0x18), "^dorvan: severe \\(24\\): end-of-file during read, unit -4, file CONIN\\$\n");
}

// With a directory as standard input, the read fails with EISDIR. Its system text is printed
// first, then error 39, exit status 0x27.
TEST(FreeReadOnStandardInput, AFolderAsStandardInputIsError39WithTheSystemText) {
  EXPECT_EXIT(
      {
        int folder = ::open("/", O_RDONLY | O_DIRECTORY);
        ::dup2(folder, 0);
        read_two_integers_and_exit_with_their_sum();
      },
      testing::ExitedWithCode(0x27),
      "^dorvan: Is a directory\ndorvan: severe \\(39\\): error during read, unit -4, file CONIN\\$\n");
}

}  // namespace
}  // namespace textio
