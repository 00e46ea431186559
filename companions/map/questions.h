// The questions phasediagram-map answers about single alloys, beside the map:
// points (--at), the equilibrium path (--fractions) and the Scheil path
// (--scheil). Temperatures and compositions are read in the run's units.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "equilibrium/phase_map.h"
#include "map/units.h"

namespace mapcli {

// A question that cannot be answered as asked; what() says why.
class QuestionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
// system the phases) and throws QuestionError before anything is computed:
// T outside the map's range, x outside [0, 1] (or [0, 100] wt%), an unknown
// reference phase, two kinds of question at once.
void check_questions(const Questions& questions, const equilibrium::System& system, const equilibrium::Grid& grid,
                     const Units& units);

Answer answer_questions(const Questions& questions, const equilibrium::PhaseMap& map, bool by_name, const Units& units);

}  // namespace mapcli
