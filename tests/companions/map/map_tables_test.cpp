// The map's CSV tables: a composition near 1 is written from its complement
// where the solver kept it, so it reads as 1 only when it is 1.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "map/map_tables.h"
#include "map/number_text.h"

namespace {

const std::string kNines134(134, '9');

TEST(MapTables, OneLessIsTheExactDecimalOfTheComplementsDigits) {
  const struct {
    double y;
    std::string text;
  } cases[] = {
      {1e-5, "0.99999"},
      {2.5e-4, "0.99975"},
      {1e-20, "0.99999999999999999999"},
      {5.65e-135, "0." + kNines134 + "435"},
      {9.99e-4, "0.999001"},
      {1.2345678901234568e-10, "0.99999999987654321098765432"},
  };
  for (const auto& c : cases) EXPECT_EQ(mapcli::one_less(c.y), c.text) << c.y;
}

TEST(MapTables, ACompositionNearOneIsWrittenFromItsComplementWhereKept) {
  const double nan = std::nan("");
  const auto rows = [](const std::string& csv) { return csv.substr(csv.find('\n') + 1); };
  const struct {
    double x_b, y_b;
    bool weight_percent;
    std::string text;
  } cases[] = {
      {1.0, 5.65e-135, false, "0." + kNines134 + "435"},
      {1.0, 0.0, false, "1"},       // exactly pure
      {1.0, nan, false, "1"},       // a database curve keeps no complement
      {0.75, 0.25, false, "0.75"},  // far from 1: as the double x
      {1.0, 1e-20, true, "100"},    // weight percent from x alone
  };
  for (const auto& c : cases) {
    equilibrium::PhaseMap map;
    map.system.phases.resize(2);
    equilibrium::TieLine tie{500.0, 1, 0.25, 2, c.x_b};
    tie.y_b = c.y_b;
    map.tielines.push_back(tie);
    equilibrium::Invariant invariant{500.0, equilibrium::InvariantKind::Eutectic, {1, 2}, {0.25, c.x_b}};
    invariant.complements = {0.75, c.y_b};
    map.invariants.push_back(invariant);
    cli::Units units;
    units.weight_percent = c.weight_percent;
    units.mass_A = units.mass_B = 1.0;
    const std::string x_a = c.weight_percent ? "25" : "0.25";
    EXPECT_EQ(rows(mapcli::tielines_csv(map, false, units)), "500,1," + x_a + ",2," + c.text + "\n");
    EXPECT_EQ(rows(mapcli::invariants_csv(map, false, units)), "500,eutectic,1;2," + x_a + ";" + c.text + "\n");
  }
}

}  // namespace
