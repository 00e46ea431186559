// What the plot is given to draw: a results file of the program (rows) or a
// phase map's JSON document, told apart by their content, read from a file or
// from standard input ("-").
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/input_error.h"
#include "equilibrium/phase_map.h"
#include "results/results_file.h"

namespace plot {

// Why an input cannot be drawn is a cli::InputError, whose what() names the
// input and the fault ("data.txt:3: ...", "m.json: the map holds no
// tie-lines").

// "standard input" for "-", the path otherwise.
std::string input_name(std::string_view path);

// The whole content of the file at `path`, or of standard input for "-".
// Throws cli::InputError "cannot read PATH: reason".
std::string read_input(std::string_view path);

using Drawable = std::variant<std::vector<results::ResultRow>, equilibrium::PhaseMap>;

// The rows or the map in `content`: a map when the first byte that is not
// white space is "{", rows otherwise. Throws cli::InputError when the content is
// empty (or white space only), malformed, or holds no boundary to draw: rows
// that all hold their temperature alone, a map without tie-lines.
Drawable parse_drawable(std::string_view content, std::string_view name);

// Rows only; the same faults.
std::vector<results::ResultRow> parse_rows(std::string_view content, std::string_view name);

// Rows to draw over a map: the same faults, but rows that hold their
// temperature alone are welcome; they are what the map's check is for.
std::vector<results::ResultRow> parse_rows_over_map(std::string_view content, std::string_view name);

}  // namespace plot
