// The questions phasediagram-map answers about single alloys, beside the map:
// points (--at), the equilibrium path (--fractions) and the Scheil path
// (--scheil). Temperatures and compositions are read in the run's units.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "equilibrium/phase_map.h"
#include "cli/units.h"

namespace mapcli {

struct Questions {
  std::vector<std::string> at;           // "T,x" each
  std::optional<std::string> reference;  // "PHASE_A,PHASE_B", by name or number
  std::optional<std::string> fractions;  // x
  std::optional<std::string> scheil;     // x

  bool asked() const { return !at.empty() || reference || fractions || scheil; }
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

Answer answer_questions(const Questions& questions, const equilibrium::PhaseMap& map, bool by_name,
                        const cli::Units& units);

}  // namespace mapcli
