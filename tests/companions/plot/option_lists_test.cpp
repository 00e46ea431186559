// The comma-separated values of the plot's command line.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "cli/molar_masses.h"
#include "plot/option_lists.h"

namespace {

// An option's text and the pair it gives, or nothing when it is refused.
template <class T>
struct PairCase {
  const char* text;
  std::optional<std::array<T, 2>> pair;
};

template <class T, std::size_t N>
void expect_pairs(const PairCase<T> (&cases)[N], std::optional<std::array<T, 2>> (*parse)(std::string_view)) {
  for (const PairCase<T>& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.pair, parse(c.text));
  }
}

TEST(OptionLists, ComponentNamesAreExactlyTwoNonEmptyNames) {
  const PairCase<std::string> cases[] = {
      {"Pb,Sn", std::array<std::string, 2>{"Pb", "Sn"}},
      {" Cu , Ni ", std::array<std::string, 2>{"Cu", "Ni"}},
      {"Ag,Pt\xC2\xB0", std::array<std::string, 2>{"Ag", "Pt\xC2\xB0"}},
      {"Pb", std::nullopt},
      {"Pb,", std::nullopt},
      {",Sn", std::nullopt},
      {"Pb,Sn,Bi", std::nullopt},
      {"", std::nullopt},
  };
  expect_pairs(cases, plot::parse_component_names);
}

// Both companions read --masses here; each words the fault its own way.
TEST(OptionLists, MolarMassesAreTwoNumbersAboveZero) {
  using cli::MassesFault;
  struct Case {
    const char* text;
    std::optional<std::array<double, 2>> masses;
    MassesFault fault;
    const char* part;  // the part that is no number
  };
  const Case cases[] = {
      {"207.2,118.71", std::array<double, 2>{207.2, 118.71}, MassesFault::none, ""},
      {"63.546, 58.693", std::array<double, 2>{63.546, 58.693}, MassesFault::none, ""},
      {"1e2,2E1", std::array<double, 2>{100.0, 20.0}, MassesFault::none, ""},
      {"207.2", std::nullopt, MassesFault::not_two, ""},
      {"1,2,3", std::nullopt, MassesFault::not_two, ""},
      {"0,118.71", std::nullopt, MassesFault::not_above_zero, ""},
      {"-1,118.71", std::nullopt, MassesFault::not_above_zero, ""},
      {"inf,1", std::nullopt, MassesFault::not_a_number, "inf"},
      {"nan,1", std::nullopt, MassesFault::not_a_number, "nan"},
      {"207.2g,118.71", std::nullopt, MassesFault::not_a_number, "207.2g"},
      {"1, ", std::nullopt, MassesFault::not_a_number, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const cli::MassesReading reading = cli::read_molar_masses(c.text);
    EXPECT_EQ(c.fault, reading.fault);
    EXPECT_EQ(c.part, reading.part);
    ASSERT_EQ(c.masses.has_value(), reading.masses.has_value());
    if (c.masses) {
      EXPECT_EQ((*c.masses)[0], reading.masses->A);
      EXPECT_EQ((*c.masses)[1], reading.masses->B);
    }
  }
}

TEST(OptionLists, PageSizeIsWholeWidthByHeightWithinBounds) {
  struct Case {
    const char* text;
    double width, height;  // 0: refused
  };
  const Case cases[] = {
      {"800x600", 800, 600}, {"320x240", 320, 240}, {"10000x10000", 10000, 10000},
      {"319x240", 0, 0},     {"320x239", 0, 0},     {"10001x600", 0, 0},
      {"800X600", 0, 0},     {"800x", 0, 0},        {"800.5x600", 0, 0},
      {"-800x600", 0, 0},    {"800x600x2", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto size = plot::parse_page_size(c.text);
    ASSERT_EQ(c.width != 0, size.has_value());
    if (size) {
      EXPECT_EQ(c.width, size->width);
      EXPECT_EQ(c.height, size->height);
    }
  }
}

}  // namespace
