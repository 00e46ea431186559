// What phasediagram-map does with its options, one function a kind of input:
// an answer file, a database, every pair of a database. Each returns the exit
// status (cli/exit_status.h) and throws cli::UsageError, cli::InputError or
// files::OutputFileError for what ends the run.
#pragma once

#include <string>

#include "equilibrium/phase_map.h"
#include "map/map_options.h"
#include "map/run_files.h"

namespace mapcli {

// Maps, checks rows, shows the system or answers questions.
int run_answer_file(const Options& options, const std::string& contents);
// The same for the binary --elements names; no rows are checked.
int run_database(const Options& options, const std::string& contents);
// --all-pairs.
int run_all_pairs(const Options& options);

// Shared by the first two.

// --at, --fractions, --scheil: every question is checked before the map is
// computed, and every answer formed before the first file is written.
int answer(const Options& options, const equilibrium::System& system, const equilibrium::Grid& grid,
           const cli::Units& units, bool by_name);

// Adds the tables asked for to `outputs` (the tie-lines to standard output
// when none is) and warns of every unsolved change: kExitSuccess, or
// kExitIncomplete for a map with one.
int write_map(const Options& options, const cli::Units& units, const equilibrium::PhaseMap& map, bool by_name,
              Outputs& outputs);

// The temperatures given on the command line, in kelvin.
std::optional<double> option_kelvin(const Options& options, const std::optional<double>& T);

}  // namespace mapcli
