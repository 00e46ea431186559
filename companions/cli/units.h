// The units a companion's user works in, for its tables, its pictures and the
// values given on its command line: kelvin or degrees Celsius, mole fraction
// of B or weight percent of B (from the molar masses of A and B), and the
// names the phases are shown by.
#pragma once

#include <string>

#include "cli/phase_labels.h"

namespace cli {

// 0 °C in kelvin, the one place this number is written.
inline constexpr double kZeroCelsius = 273.15;

struct Units {
  bool celsius = false;
  bool weight_percent = false;
  double mass_A = 0.0;  // g/mol; needed for weight percent
  double mass_B = 0.0;
  PhaseLabels labels;  // empty: every phase by its own name

  double temperature(double kelvin) const { return celsius ? kelvin - kZeroCelsius : kelvin; }
  double kelvin(double temperature) const { return celsius ? temperature + kZeroCelsius : temperature; }
  // A mole fraction of B in these units, and back.
  double composition(double x) const;
  double mole_fraction(double composition) const;
  double largest_composition() const { return weight_percent ? 100.0 : 1.0; }
  // A phase's amount in these units: `moles` of it (of composition
  // `x_phase`) per mole of an alloy of composition `x_alloy`, as itself, or
  // with weight percent as its mass per mass of alloy (the lever rule in
  // mass). An open amount (NaN) stays open.
  double amount(double moles, double x_phase, double x_alloy) const;

  // What an amount is: "mole fraction of phase" or "mass fraction of phase";
  // as a column `name` followed by "_mole_fraction" or "_mass_fraction".
  std::string amount_basis() const { return weight_percent ? "mass fraction of phase" : "mole fraction of phase"; }
  std::string amount_column(const std::string& name) const {
    return name + (weight_percent ? "_mass_fraction" : "_mole_fraction");
  }

  // Column names: "T" or "T_C", and `x_name` with its leading "x" made "w"
  // for weight percent ("x_a" → "w_a").
  std::string T_column() const { return celsius ? "T_C" : "T"; }
  std::string x_column(const std::string& x_name) const { return weight_percent ? "w" + x_name.substr(1) : x_name; }
  // For text: "K" or "°C", and "x(B)" or "wt% B".
  std::string T_unit() const { return celsius ? "°C" : "K"; }
  std::string x_unit() const { return weight_percent ? "wt% B" : "x(B)"; }
};

}  // namespace cli
