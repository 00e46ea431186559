// The questions phasediagram-map answers about single alloys, beside the map:
// points (--at, one or a series "T,x0:x1:dx", "T0:T1:dT,x"), the activities
// across x (--activities), the equilibrium path (--fractions), the Scheil
// path (--scheil) and the melting range (--liquidus). Temperatures and
// compositions are read in the run's units.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "equilibrium/phase_map.h"
#include "cli/units.h"

namespace mapcli {

struct Questions {
  std::vector<std::string> at;            // "T,x" each, either may be a series
  std::optional<std::string> reference;   // "PHASE_A,PHASE_B", by name or number
  std::optional<std::string> fractions;   // x
  std::optional<std::string> scheil;      // x
  std::vector<std::string> liquidus;      // x or a series "x0:x1:dx" each
  std::optional<std::string> activities;  // T or a series "T0:T1:dT"

  bool asked() const { return !at.empty() || reference || fractions || scheil || !liquidus.empty() || activities; }
};

struct Answer {
  std::string text;  // for standard output
  std::string csv;
  std::optional<std::string> json;  // points only
};

// Checks every question against `map` (its grid is the range of T, its
// system the phases) and throws cli::UsageError before anything is computed:
// T outside the map's range, x outside [0, 1] (or [0, 100] wt%), an unknown
// reference phase, two kinds of question at once.
void check_questions(const Questions& questions, const equilibrium::System& system, const equilibrium::Grid& grid,
                     const cli::Units& units);

// T (in `units`) as kelvin, or a cli::UsageError naming `option` when it lies
// outside the grid.
double checked_kelvin(const std::string& option, double T, const equilibrium::Grid& grid, const cli::Units& units);
// A composition (in `units`) as a mole fraction, or a cli::UsageError naming
// `option` when it lies outside 0 to 1 (or 0 to 100 wt%).
double checked_x(const std::string& option, double value, const cli::Units& units);

Answer answer_questions(const Questions& questions, const equilibrium::PhaseMap& map, bool by_name,
                        const cli::Units& units);

}  // namespace mapcli
