// phasediagram-map: the stable phase diagram of the system an answer file or
// a database describes, in double precision, and a check of phasediagram's
// rows against it.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "equilibrium/database_system.h"
#include "equilibrium/map_json.h"
#include "equilibrium/phase_mapping.h"
#include "equilibrium/row_check.h"
#include "map/answer_file.h"
#include "map/check_report.h"
#include "map/database_show.h"
#include "map/map_tables.h"
#include "results/results_file.h"
#include "results/whole_stream.h"
#include "tdb/tdb_reader.h"

namespace {

// Exit statuses as the help text lists them, with 0 for success; main returns kExitError for any
// Failure or running out of memory.
constexpr int kExitDiffers = 1;
constexpr int kExitError = 2;
constexpr int kExitIncomplete = 3;
// Held as a double and compared with the result of grid_size; it is cast to int only to print it
// in the message.
constexpr double kMaxTemperatures = 100000;

// This prefix begins every message that main and write_map write to standard error.
constexpr std::string_view kProgram = "phasediagram-map";

// main prints this as is for -h or --help, before run opens any file.
constexpr std::string_view kHelp =
    "Usage: phasediagram-map [OPTIONS] ANSWER_FILE\n"
    "\n"
    "Computes the stable phase diagram of the binary system that an answer file of\n"
    "phasediagram describes: at every temperature of a grid, the lower convex\n"
    "envelope of the Gibbs energies of all phases (every phase also against\n"
    "itself), each tie-line refined to its exact common tangent, and the invariant\n"
    "points between grid temperatures. Without an output option or --check the\n"
    "tie-lines go to standard output as CSV.\n"
    "\n"
    "Options:\n"
    "  --step K             the grid's step in K (default 1)\n"
    "  --from K, --to K     the grid's first and last temperature (default: the\n"
    "                       answer file's range)\n"
    "  --csv FILE           the tie-lines: T,phase_a,x_a,phase_b,x_b\n"
    "  --invariants FILE    the invariant points: T,kind,phases,compositions\n"
    "  --json FILE          the whole map as JSON\n"
    "                       (FILE may be - for standard output)\n"
    "  --names A,B,...      names for the phases, in answer-file order\n"
    "  --liquid N[,M...]    the liquid phases, by number (default 1); 'none' for none\n"
    "  --show               print the system as read and exit\n"
    "  --check DATA         check the rows of a results file of phasediagram\n"
    "  -h, --help           print this help and exit\n"
    "\n"
    "A TDB database in place of the answer file (told by its content):\n"
    "  --elements A,B       the binary's elements; x is the mole fraction of B\n"
    "  --phases P,Q,...     only these phases (default: all the binary takes)\n"
    "  --show               the elements, the phases with their models and\n"
    "                       parameters, and every phase left out and why\n"
    "  --csv, --invariants, --json map it as above; the default range is 300 K\n"
    "                       to the higher melting element plus 300 K\n"
    "\n"
    "Exit status: 0 on success (with --check: every row agrees with the map);\n"
    "1 when --check finds a row that differs; 2 for an error; 3 when the map is\n"
    "written but incomplete: a change it could not solve is given as 'unsolved'\n"
    "with its bracket, and named in a warning.\n";

// Each optional member stays empty when its option was not given, so later steps can tell a
// missing option from a given value; for example, grid_of falls back to the answer file's range
// only for an empty from or to.
struct Options {
  std::string answer_path;
  std::optional<double> from, to;
  double step = 1.0;
  std::optional<std::string> csv_path, invariants_path, json_path, check_path;
  std::optional<std::string> names, liquids;
  bool show = false;
  bool help = false;
  std::optional<std::string> elements, phases;  // databases only
};

// Carries one message up to main, which prints it after the program name and returns kExitError;
// fail is the only place that throws it.
struct Failure {
  std::string message;
};

[[noreturn]] void fail(const std::string& message) { throw Failure{message}; }

// The whole text must parse as a finite double. "2.5" gives 2.5, but "2.5K" leaves end short of
// the text's end, and "inf" or "nan" fails isfinite; each of these fails with the option named.
double real_option(std::string_view option, const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    fail(std::string(option) + ": \"" + text + "\" is not a number");
  return value;
}

// Arguments are read in order, and a repeated option overrides the earlier one. A long option
// takes its value after '=' ("--step=0.5") or from the next argument ("--step 0.5"). An argument
// that does not start with '-' is the answer file, and there may be only one.
Options parse_command_line(int argc, char** argv) {
  Options options;
  bool answer_given = false;
  for (int k = 1; k < argc; ++k) {
    std::string argument = argv[k];
    std::optional<std::string> inline_value;
    // Only arguments that begin with "--" are split, and only at their first '=': "--csv=a=b.csv"
    // names the file "a=b.csv". A short option such as "-h" is never split.
    if (argument.starts_with("--") && argument.find('=') != std::string::npos) {
      inline_value = argument.substr(argument.find('=') + 1);
      argument = argument.substr(0, argument.find('='));
    }
    // Only options that take a value call this. It prefers the part after '='; otherwise it
    // consumes the next argument by advancing k, so that argument is not seen again as an answer
    // file.
    const auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (k + 1 >= argc) fail("option " + argument + " needs a value");
      return argv[++k];
    };
    if (argument == "-h" || argument == "--help") options.help = true;
    else if (argument == "--show") options.show = true;
    else if (argument == "--step") options.step = real_option(argument, value());
    else if (argument == "--from") options.from = real_option(argument, value());
    else if (argument == "--to") options.to = real_option(argument, value());
    else if (argument == "--csv") options.csv_path = value();
    else if (argument == "--invariants") options.invariants_path = value();
    else if (argument == "--json") options.json_path = value();
    else if (argument == "--check") options.check_path = value();
    else if (argument == "--names") options.names = value();
    else if (argument == "--liquid") options.liquids = value();
    else if (argument == "--elements") options.elements = value();
    else if (argument == "--phases") options.phases = value();
    else if (argument.size() > 1 && argument.front() == '-') fail("unknown option " + argument);
    else if (answer_given) fail("one answer file only, but " + argument + " is a second");
    else {
      options.answer_path = argument;
      answer_given = true;
    }
  }
  // With --help no answer file is needed, because main prints the help before run reads anything.
  if (!options.help && !answer_given) fail("no answer file given");
  // The negated test also refuses NaN; since real_option already refuses non-finite values, in
  // practice this catches 0 and negative steps.
  if (!(options.step > 0.0)) fail("--step must be above 0");
  return options;
}

// Splits at every comma and keeps empty parts: "" gives one empty part, "a,,b" gives three parts
// and "a," gives two with the last one empty. Callers refuse empty parts themselves.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == ',') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// --names replaces the phase names in answer-file order and must give exactly one name per phase.
// Without --liquid only the first phase is marked liquid; "none" returns without marking any
// phase.
void apply_names_and_liquids(const Options& options, equilibrium::System& system) {
  const std::size_t n = system.phases.size();
  if (options.names) {
    const std::vector<std::string> names = split(*options.names);
    if (names.size() != n)
      fail("--names gives " + std::to_string(names.size()) + " names for " + std::to_string(n) + " phases");
    for (std::size_t p = 0; p < n; ++p) {
      // A name is refused when it is empty or holds ';', '"', a carriage return or a newline.
      if (names[p].empty() || names[p].find_first_of(";\"\n\r") != std::string::npos)
        fail("--names: \"" + names[p] + "\" cannot name a phase (empty, or holding ; \" or a line end)");
      system.phases[p].name = names[p];
    }
  }
  if (!options.liquids) {
    // Without --liquid, phase 1 becomes the liquid; a system with no phases gets no liquid.
    if (n > 0) system.phases[0].liquid = true;
    return;
  }
  if (*options.liquids == "none") return;
  for (const std::string& part : split(*options.liquids)) {
    int number = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
    // Phase numbers count from 1. With n = 3, "3" marks phases[2], while "0", "4" or "2x" fail. A
    // number given twice only sets the same flag again.
    if (error != std::errc() || end != part.data() + part.size() || number < 1 || std::size_t(number) > n)
      fail("--liquid: \"" + part + "\" is not a phase number from 1 to " + std::to_string(n));
    system.phases[std::size_t(number - 1)].liquid = true;
  }
}

// Reads every byte in binary mode through read_to_end and closes the file before checking for
// errors. A read error is reported with the errno kept in contents.error, not with the current
// errno.
std::string read_whole_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) fail(path + ": cannot be read: " + std::strerror(errno));
  results::StreamContents contents = results::read_to_end(file);
  std::fclose(file);
  if (contents.error != 0) fail(path + ": cannot be read: " + std::strerror(contents.error));
  return std::move(contents.bytes);
}

// The path "-" means standard output, which is flushed so a failed write shows in the stream's
// state before the check. Any other path is created or truncated. After a short write the message
// uses the errno saved right after fwrite (reason), since fclose may change errno; if only the
// close fails, the message uses errno from fclose.
void write_output(const std::string& path, const std::string& contents) {
  if (path == "-") {
    std::cout << contents << std::flush;
    if (!std::cout) fail("standard output: cannot be written");
    return;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) fail(path + ": cannot be written: " + std::strerror(errno));
  const bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  const int reason = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) fail(path + ": cannot be written: " + std::strerror(written ? errno : reason));
}

// Refuses a grid too large to map or reaching 0 K; `where` begins the message.
equilibrium::Grid checked_grid(const equilibrium::Grid& grid, const std::string& where) {
  const std::string range = "the grid from " + mapcli::shortest(grid.from) + " to " + mapcli::shortest(grid.to) +
                            " K at step " + mapcli::shortest(grid.step) + " K";
  // The count from grid_size is compared as a double with kMaxTemperatures.
  if (equilibrium::grid_size(grid) > kMaxTemperatures)
    fail(where + range + " holds " + mapcli::shortest(equilibrium::grid_size(grid)) + " temperatures; at most " +
         std::to_string(int(kMaxTemperatures)) + " are mapped");
  // An empty grid passes whatever its start is. A grid that holds any temperature must start above
  // 0 K, and the negated test also refuses a NaN start.
  if (equilibrium::grid_size(grid) > 0 && !(grid.from > 0.0)) fail(where + range + " reaches 0 K or below");
  return grid;
}

// --from and --to each override the answer file's TLOW or THIGH on their own. Error messages begin
// with the answer file's path and the line of its range, as in "data.ans:12: ".
equilibrium::Grid grid_of(const Options& options, const mapcli::AnswerFile& answers) {
  const equilibrium::Grid grid{options.from.value_or(answers.system.TLOW), options.to.value_or(answers.system.THIGH),
                               options.step};
  return checked_grid(grid, options.answer_path + ":" + std::to_string(answers.range_line) + ": ");
}

equilibrium::Grid database_grid(const Options& options, const equilibrium::System& system) {
  equilibrium::Grid grid{options.from.value_or(equilibrium::default_database_from()), 0.0, options.step};
  // Without --to, the end of the range comes from default_database_to, which depends on the
  // system's phases.
  grid.to = options.to ? *options.to : equilibrium::default_database_to(system);
  return checked_grid(grid, options.answer_path + ": ");
}

// Declared ahead because run_database, defined first, calls it.
int write_map(const Options& options, const equilibrium::PhaseMap& map, bool by_name);

// Refuses the options meant for answer files before reading the database. With --show it prints
// the selection and stops before any system is built. Otherwise it builds the system, maps it over
// the database grid, adds the element names and masses, and always writes the tables with phase
// names.
int run_database(const Options& options, const std::string& contents) {
  if (options.names || options.liquids) fail("--names and --liquid apply to answer files only");
  if (options.check_path) fail("--check applies to answer files only");
  equilibrium::BinarySelection selection;
  try {
    selection = mapcli::read_binary(options.answer_path, contents, options.elements, options.phases);
  } catch (const mapcli::DatabaseError& error) {
    fail(error.what());
  }
  if (options.show) {
    write_output("-", mapcli::database_text(selection));
    return 0;
  }
  equilibrium::System system;
  try {
    system = equilibrium::database_system(selection);
  } catch (const std::invalid_argument& error) {
    fail(options.answer_path + ": " + error.what());
  }
  // An empty system is refused before any grid is made or map computed.
  if (system.phases.empty())
    fail(options.answer_path + ": no phase of the database takes " + selection.A.name + "-" + selection.B.name);
  const equilibrium::Grid grid = database_grid(options, system);
  equilibrium::PhaseMap map = equilibrium::compute_map(system, grid);
  map.elements = {selection.A.name, selection.B.name};
  map.masses = {selection.A.mass, selection.B.mass};
  return write_map(options, map, true);
}

// Writes the tables asked for (the tie-lines to standard output when none
// is) and warns of every unsolved change: 0, or kExitIncomplete for a map
// with one.
int write_map(const Options& options, const equilibrium::PhaseMap& map, bool by_name) {
  // All warnings go to standard error before any table is written.
  const bool table_asked = options.csv_path || options.invariants_path || options.json_path;
  for (const std::string& warning : mapcli::unsolved_warnings(map, by_name))
    std::cerr << kProgram << ": " << warning << "\n";
  if (options.csv_path) write_output(*options.csv_path, mapcli::tielines_csv(map, by_name));
  if (options.invariants_path) write_output(*options.invariants_path, mapcli::invariants_csv(map, by_name));
  if (options.json_path) write_output(*options.json_path, equilibrium::to_json(map));
  // With no table option the tie-line CSV goes to standard output. When --json is "-", the JSON
  // goes there instead of the CSV.
  if (!table_asked) write_output("-", mapcli::tielines_csv(map, by_name));
  // The status comes from complete(map) after every table has been written, so an incomplete map
  // still gets all its tables before kExitIncomplete is returned.
  return equilibrium::complete(map) ? 0 : kExitIncomplete;
}

// Reads the named file once and decides from its content alone whether it is a database; anything
// else is read as an answer file. Names and liquid phases are applied before the grid is checked
// and before --show, so --show prints the system with them.
int run(const Options& options) {
  const std::string contents = read_whole_file(options.answer_path);
  if (tdb::looks_like_tdb(contents)) return run_database(options, contents);
  if (options.elements || options.phases) fail("--elements and --phases apply to databases only");
  mapcli::AnswerFile answers;
  try {
    answers = mapcli::read_answer_file(contents);
  } catch (const mapcli::AnswerFileError& error) {
    fail(options.answer_path + ":" + std::to_string(error.line()) + ": " + error.what());
  }
  apply_names_and_liquids(options, answers.system);
  const equilibrium::Grid grid = grid_of(options, answers);
  if (options.show) {
    write_output("-", mapcli::system_text(answers.system, grid));
    return 0;
  }

  // With --check the rows are checked first. A map is computed only when a table is asked for or
  // --check is absent, so "--check DATA" alone computes no map.
  std::optional<std::string> report;
  bool agrees = true;
  bool map_complete = true;
  if (options.check_path) {
    std::vector<results::ResultRow> rows;
    try {
      rows = results::parse_results(read_whole_file(*options.check_path));
    } catch (const results::ResultsFileError& malformed) {
      fail(*options.check_path + ":" + std::to_string(malformed.line()) + ": " + malformed.what());
    }
    const std::vector<equilibrium::RowCheck> checks = equilibrium::check_rows(answers.system, rows);
    for (const equilibrium::RowCheck& check : checks) agrees = agrees && check.agrees();
    // The report is built here but printed only after the map's tables, so with "--csv -" the CSV
    // comes before the report on standard output.
    report = mapcli::check_report(checks, answers.system);
  }

  const bool table_asked = options.csv_path || options.invariants_path || options.json_path;
  if (table_asked || !options.check_path) {
    // write_map returns 0 for a complete map and kExitIncomplete otherwise, so comparing with 0
    // tells whether the map is complete.
    map_complete = write_map(options, equilibrium::compute_map(answers.system, grid), options.names.has_value()) == 0;
  }
  if (report) write_output("-", *report);
  // A differing row takes precedence: the status is 1 even when the map is also incomplete.
  if (!agrees) return kExitDiffers;
  return map_complete ? 0 : kExitIncomplete;
}

}  // namespace

// Turns each Failure and each out-of-memory into one message on standard error and status 2; other
// exceptions are not caught here.
int main(int argc, char** argv) {
  try {
    const Options options = parse_command_line(argc, argv);
    if (options.help) {
      std::cout << kHelp;
      return 0;
    }
    return run(options);
  } catch (const Failure& failure) {
    std::cerr << kProgram << ": " << failure.message << "\n";
    return kExitError;
  } catch (const std::bad_alloc&) {
    std::cerr << kProgram << ": not enough memory\n";
    return kExitError;
  }
}
