// One binary of a database mapped on its own: the map's JSON and invariant
// table, or the reason it could not be mapped. Independent of every other
// pair, so pairs may be mapped side by side.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tdb/database_description.h"
#include "cli/units.h"

namespace mapcli {

struct PairRequest {
  std::optional<std::vector<std::string>> phases;  // only these (all when absent)
  std::optional<double> from, to;                  // K; default: the binary's own range
  double step = 1.0;
  cli::Units units;  // of the invariant table; weight percent takes the database's masses
  // The database's text, carried in each pair's JSON so that the plot can
  // draw the phases' energies from the map alone.
  std::string database_text;
  std::optional<double> pressure;  // P the database was read at, when not the standard one
};

// Incomplete: a change left unsolved, or a phase left out for a missing model.
enum class PairStatus { ok, incomplete, failed };

struct PairMap {
  std::string A, B;
  PairStatus status = PairStatus::failed;
  std::vector<std::string> phases;  // the phases mapped, in database order
  std::size_t invariants = 0;       // solved ones only
  bool boundaries = false;          // whether it holds a tie-line to draw
  // Why the pair failed, or what it is incomplete without.
  std::vector<std::string> messages;
  std::string json, invariants_csv;  // empty for a failed pair
};

// Never throws for a fault of the pair: it comes back as a failed PairMap.
PairMap map_pair(const tdb::DatabaseDescription& database, const std::string& A, const std::string& B,
                 const PairRequest& request);

}  // namespace mapcli
