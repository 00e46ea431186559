// Every binary of a database mapped into one folder, pairs side by side in
// child processes: for each pair A-B its A-B.json and A-B-invariants.csv, a
// picture A-B.png when the plotting program is at hand, and index.csv with a
// line for each pair. The files are the same for any number of jobs.
//
// The folder is describable at every moment: the index is replaced at the
// start by one that gives every pair as "pending", and each pair's files are
// those of its line once the line says ok, incomplete or failed. A pair's
// files it no longer has (a picture, or all for a failed pair) are removed.
// One run at a time writes a folder.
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
  unsigned jobs = 0;         // pairs mapped at once; 0: one for each processor
  double pair_seconds = 60;  // a pair still running past this fails
  // Whether to draw pictures at all; they are drawn only when the plotting
  // program is found beside this one.
  bool pictures = true;
};

enum class AllPairsOutcome {
  complete,           // every pair mapped whole
  incomplete,         // a pair failed or left a change unsolved
  folder_unwritable,  // the folder or its index could not be written, or another run holds it
  interrupted,        // by a signal: the index gives the pairs not mapped
};

struct AllPairsResult {
  AllPairsOutcome outcome = AllPairsOutcome::complete;
  int signal = 0;  // the signal that interrupted the run
};

// Whether `name` can be part of a file name as it stands: letters, digits
// and "_" only. A database's names come from a stranger; anything else could
// lead outside the folder, or be taken for an option.
bool file_safe(const std::string& name);

// Maps the request's pairs in its order. Each message for a person (a pair's failure or unsolved change, a missing
// plotting program, an unwritable folder) goes to `report` at once, pair by pair in the index's order.
AllPairsResult map_all_pairs(const tdb::DatabaseDescription& database, const AllPairsRequest& request,
                             const std::function<void(const std::string&)>& report);

}  // namespace mapcli
