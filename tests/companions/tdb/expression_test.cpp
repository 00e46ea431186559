// Expressions as arithmetic: each class of syntax in a small database whose
// G is worked out by hand, the value and its T-derivative compared at
// temperatures across the range.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tdb/tdb_reader.h"

namespace {

constexpr double kR = 8.31451;
// Hand formulas and the reader's expansion round differently; 1e-9 leaves
// room for a few hundred roundings and catches any wrong term.
constexpr double kRelative = 1e-9;
// The slope is checked against a central difference of the hand formula.
constexpr double kStep = 1e-3;
constexpr double kSlopeRelative = 1e-6;

// GA = 2·T, GB = 3 + T, for the cases that refer to functions.
const std::string kFunctions = " FUNCTION GA 298.15 2*T; 6000 N !\n FUNCTION GB 298.15 3+T; 6000 N !\n";

double parameter_at(const std::string& database, double T, const tdb::ReadOptions& options = {}) {
  return tdb::read_tdb(database, options).phases.at(0).parameters.at(0).value.value(T);
}

std::string with_parameter(const std::string& extra, const std::string& ranges) {
  return " ELEMENT A FCC 1 0 0 !\n ELEMENT B FCC 2 0 0 !\n" + kFunctions + extra +
         " PHASE L % 1 1 !\n CONSTITUENT L :A,B: !\n PARAMETER G(L,A;0) " + ranges + " !\n";
}

TEST(TdbExpression, EachSyntaxGivesTheValueWorkedOutByHand) {
  struct Case {
    const char* name;
    std::string extra;  // records before the phase
    std::string ranges;
    std::function<double(double)> G;
  };
  const Case cases[] = {
      {"sums of powers of T", "", "298.15 1000-2*T+3*T*LN(T)+4E-3*T**2+5*T**(-1); 6000 N",
       [](double T) { return 1000 - 2 * T + 3 * T * std::log(T) + 4e-3 * T * T + 5 / T; }},
      {"product of functions", "", "298.15 GA#*GB#; 6000 N", [](double T) { return 2 * T * (3 + T); }},
      {"function times T", "", "298.15 T*GB#*LN(T); 6000 N", [](double T) { return T * (3 + T) * std::log(T); }},
      {"quotient by T", "", "298.15 GB#/T; 6000 N", [](double T) { return (3 + T) / T; }},
      {"quotient by a sum", "", "298.15 1000/(T+GB#); 6000 N", [](double T) { return 1000 / (2 * T + 3); }},
      {"EXP", "", "298.15 1E3*EXP(-T/500); 6000 N", [](double T) { return 1e3 * std::exp(-T / 500); }},
      {"LOG is the natural logarithm", "", "298.15 R*T*LOG(T); 6000 N", [](double T) { return kR * T * std::log(T); }},
      {"LN of a quotient", "", "298.15 ln(T/300)+Log(GB#); 6000 N",
       [](double T) { return std::log(T / 300) + std::log(3 + T); }},
      {"SQRT", "", "298.15 SQRT(T)+sqrt(GB#); 6000 N", [](double T) { return std::sqrt(T) + std::sqrt(3 + T); }},
      {"D exponents and unary signs", "", "298.15 -1.0D-5*T**2 + -(-3) - -T; 6000 N",
       [](double T) { return -1e-5 * T * T + 3 + T; }},
      {"negative and fractional powers", "", "298.15 T**0.5+T**-1+GB#**(-1)+GB#**2.5+GA#**3; 6000 N",
       [](double T) { return std::sqrt(T) + 1 / T + 1 / (3 + T) + std::pow(3 + T, 2.5) + 8 * T * T * T; }},
      {"functions without #", "", "298.15 GA+2*GB; 6000 N", [](double T) { return 2 * T + 2 * (3 + T); }},
      {"precedence", "", "298.15 2+3*T**2/4-T; 6000 N", [](double T) { return 2 + 3 * T * T / 4 - T; }},
      {"power of a power", "", "298.15 2**3**2+(T**2)**0.5; 6000 N", [](double T) { return 512 + T; }},
      {"pressure", " FUNCTION FV 298.15 2E-5; 6000 N !\n", "298.15 FV#**(-1)*P; 6000 N",
       [](double) { return 101325 / 2e-5; }},
      {"R defined by the file", " FUNCTION R 298.15 10; 6000 N !\n", "298.15 R*T; 6000 N",
       [](double T) { return 10 * T; }},
      {"undefined function is zero", "", "298.15 1+NOPE#*T; 6000 N", [](double) { return 1.0; }},
      {"pieces with empty limits", " TEMPERATURE_LIMITS 200 4000 !\n", ",, 1+T; 1000 Y 2*T; ,, N",
       [](double T) { return T <= 1000 ? 1 + T : 2 * T; }},
      {"limits of a function split the piece", " FUNCTION GP 298.15 T; 1200 Y -T; 6000 N !\n", "298.15 GP#+GA#; 6000 N",
       [](double T) { return (T <= 1200 ? T : -T) + 2 * T; }},
      {"the N and its reference may be left out", "", "298.15 T; 6000 ", [](double T) { return T; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tdb::DatabaseDescription db = tdb::read_tdb(with_parameter(c.extra, c.ranges));
    const tdb::TemperatureFunction& f = db.phases.at(0).parameters.at(0).value;
    for (double T : {300.0, 900.0, 1500.0, 3500.0}) {
      SCOPED_TRACE(T);
      EXPECT_NEAR(f.value(T), c.G(T), kRelative * std::abs(c.G(T)) + 1e-300);
      const double slope = (c.G(T + kStep) - c.G(T - kStep)) / (2 * kStep);
      EXPECT_NEAR(f.slope(T), slope, kSlopeRelative * (std::abs(slope) + std::abs(c.G(T)) / T));
    }
  }
}

TEST(TdbExpression, PressureIsAnOptionOfTheReading) {
  const std::string database = with_parameter("", "298.15 P*1E-5+R; 6000 N");
  EXPECT_DOUBLE_EQ(parameter_at(database, 500), 1.01325 + kR);
  EXPECT_DOUBLE_EQ(parameter_at(database, 500, {2e5, false}), 2.0 + kR);
}

// Chains far deeper than a recursive expansion could take, and chains whose
// every function adds its own limit: read in time linear in the file, with
// the value the chain sums to.
TEST(TdbExpression, LongChainsOfFunctionsAreReadWithoutRecursion) {
  const auto chain = [](int n, bool own_limits) {
    std::string text = " ELEMENT A FCC 1 0 0 !\n";
    for (int k = 1; k < n; ++k) {
      const std::string next = "F" + std::to_string(k + 1) + "#";
      text += " FUNCTION F" + std::to_string(k) + " 298.15 +" + next + "+1; ";
      text += own_limits ? std::to_string(1000 + k) + " Y +" + next + "+2; 6000 N !\n" : "6000 N !\n";
    }
    return text + " FUNCTION F" + std::to_string(n) + " 298.15 0; 6000 N !\n PHASE L % 1 1 !\n" +
           " CONSTITUENT L :A: !\n PARAMETER G(L,A;0) 298.15 F1#; 6000 N !\n";
  };
  EXPECT_EQ(parameter_at(chain(16000, false), 1000), 15999.0);
  const std::string limits = chain(3000, true);
  // Below every limit each function adds 1, above all 2; between, F1 to
  // F(k) add 2 and the rest 1.
  EXPECT_EQ(parameter_at(limits, 500), 2999.0);
  EXPECT_EQ(parameter_at(limits, 5000), 5998.0);
  EXPECT_EQ(parameter_at(limits, 1500.5), 2 * 500 + 2499.0);
}

}  // namespace
