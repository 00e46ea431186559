// The phases of a database that a binary A-B takes, each cut down to A, B
// and vacancies, and every phase left out with the reason.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "equilibrium/phase_map.h"
#include "tdb/database_description.h"

namespace equilibrium {

inline constexpr const char* kVacancy = "VA";

// Phases in database order. Their species are element names A, B or VA, and
// only the parameters whose species all remain are kept (any other species
// has fraction 0 in the binary, and so has every term it takes part in).
struct BinarySelection {
  tdb::ElementDescription A, B;
  std::vector<tdb::PhaseDescription> phases;
  std::vector<LeftOutPhase> left_out;
};

// The phases left out because their model is missing, in database order.
std::vector<LeftOutPhase> missing_models(const BinarySelection& selection);

class SelectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `only` lists the phases asked for (all when absent). Throws SelectionError
// for an element that is not in the database, A equal to B, or a phase in
// `only` that the database lacks.
BinarySelection select_binary(const tdb::DatabaseDescription& database, const std::string& A, const std::string& B,
                              const std::optional<std::vector<std::string>>& only = std::nullopt);

}  // namespace equilibrium
