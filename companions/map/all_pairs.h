// Every binary of a database mapped into one folder, pairs side by side on
// several threads: for each pair A-B its A-B.json and A-B-invariants.csv, a
// picture A-B.png when the plotting program is at hand, and index.csv with a
// line for each pair. The files are the same for any number of threads.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tdb/database_description.h"
#include "map/pair_map.h"

namespace mapcli {

struct ElementPair {
  std::string A, B;
  std::string name() const { return A + "-" + B; }
};

// Every pair of the database's elements in database order, A the earlier;
// vacancies and the electron are no elements here.
std::vector<ElementPair> element_pairs(const tdb::DatabaseDescription& database);

// The pairs that `list` names ("A-B,C-D", in any case, either element first),
// as element_pairs orders and writes them. Throws cli::UsageError for a name
// that is no pair of the database.
std::vector<ElementPair> named_pairs(const tdb::DatabaseDescription& database, const std::string& list);

struct AllPairsRequest {
  std::string folder;  // made when missing
  std::vector<ElementPair> pairs;
  PairRequest pair;
  unsigned jobs = 0;  // threads; 0: one for each processor
  // Whether to draw pictures at all; they are drawn only when the plotting
  // program is found beside this one.
  bool pictures = true;
};

enum class AllPairsOutcome {
  complete,           // every pair mapped whole
  incomplete,         // a pair failed or left a change unsolved
  folder_unwritable,  // the folder or its index could not be written
};

// Maps the request's pairs in its order. Each message for a person (a pair's failure or unsolved change, a missing
// plotting program, an unwritable folder) goes to `report` at once, pair by pair in the index's order.
AllPairsOutcome map_all_pairs(const tdb::DatabaseDescription& database, const AllPairsRequest& request,
                              const std::function<void(const std::string&)>& report);

}  // namespace mapcli
