// phasediagram-map's command line: its options, the checks of their values,
// the relations between them, and the help, written by hand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "cli/units.h"
#include "map/questions.h"
#include "tdb/database_description.h"

namespace mapcli {

struct Options {
  std::string answer_path;
  std::optional<double> from, to;  // in the units of `units`
  double step = 1.0;
  std::optional<std::string> csv_path, invariants_path, json_path, check_path;
  std::optional<std::string> names, liquids;
  bool show = false;
  // Questions about one alloy and the units of all tables; the masses are
  // the units' when --masses gives them.
  Questions questions;
  cli::Units units;
  bool masses_given = false;
  std::optional<std::string> elements, phases;  // databases only
  double pressure = tdb::kStandardPressure;     // Pa, P in a database's expressions
  bool strict = false;                          // a database's warnings are errors
  std::optional<std::string> all_pairs;         // the folder of every pair's map
  std::optional<unsigned> jobs;
  double pair_seconds = 60;  // --all-pairs: the time a pair may take
  std::optional<std::string> pairs;
};

// Usage errors end without a hint: the map's messages say what to give.
inline constexpr cli::Program kProgram{"phasediagram-map", false};

extern const std::string_view kHelp;

// The options `argv` gives, or nothing when it asks for the help. Throws
// cli::UsageError for a mistake.
std::optional<Options> parse_options(int argc, char** argv);

}  // namespace mapcli
