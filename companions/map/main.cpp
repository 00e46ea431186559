// phasediagram-map: the stable phase diagram of the system an answer file or
// a database describes, in double precision, and a check of phasediagram's
// rows against it.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "equilibrium/database_system.h"
#include "map_files/map_json.h"
#include "equilibrium/phase_mapping.h"
#include "map_files/row_check.h"
#include "map/all_pairs.h"
#include "map/answer_file.h"
#include "map/check_report.h"
#include "map/database_show.h"
#include "map/map_tables.h"
#include "map/questions.h"
#include "map/units.h"
#include "files/output_file.h"
#include "results/results_file.h"
#include "files/whole_stream.h"
#include "tdb/tdb_reader.h"

namespace {

constexpr int kExitDiffers = 1;
constexpr int kExitError = 2;
constexpr int kExitIncomplete = 3;
constexpr int kExitFolderUnwritable = 1;  // --all-pairs only, where nothing is checked
constexpr double kMaxTemperatures = 100000;

constexpr std::string_view kProgram = "phasediagram-map";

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
    "                       (FILE may be - for standard output; files are\n"
    "                       written together at the end, all or none)\n"
    "  --names A,B,...      names for the phases, in answer-file order\n"
    "  --liquid N[,M...]    the liquid phases, by number (default 1); 'none' for none\n"
    "  --show               print the system as read and exit\n"
    "  --check DATA         check the rows of a results file of phasediagram\n"
    "                       (ANSWER_FILE or DATA may be - for standard input)\n"
    "\n"
    "Questions about one alloy (one kind per run; text on standard output, or\n"
    "--csv FILE and, for points, --json FILE instead):\n"
    "  --at T,x             the equilibrium at T and overall composition x: its\n"
    "                       phases, compositions and amounts, mu and activity of A\n"
    "                       and B, G, H, S, Cp of each phase and of the mixture;\n"
    "                       repeatable\n"
    "  --reference PA,PB    the phases whose pure A and pure B have activity 1\n"
    "                       (default: the stable phase of each at T)\n"
    "  --fractions x        the equilibrium path of x over the grid, every\n"
    "                       invariant it meets as a row of its own\n"
    "  --scheil x           the Scheil-Gulliver solidification of x from the top\n"
    "                       of the grid\n"
    "\n"
    "Units, of the tables and of the values given on the command line:\n"
    "  --celsius            temperatures in degrees Celsius (also --from, --to)\n"
    "  --wt                 compositions in weight percent of B; needs --masses\n"
    "                       unless a database gives them\n"
    "  --masses MA,MB       the molar masses of A and B, g/mol\n"
    "  -h, --help           print this help and exit\n"
    "\n"
    "A TDB database in place of the answer file (told by its content):\n"
    "  --elements A,B       the binary's elements; x is the mole fraction of B\n"
    "  --phases P,Q,...     only these phases (default: all the binary takes)\n"
    "  --show               the elements, the phases with their models and\n"
    "                       parameters, and every phase left out and why\n"
    "  --csv, --invariants, --json map it as above; the default range is 300 K\n"
    "                       to the higher melting element plus 300 K\n"
    "  --at, --fractions, --scheil, --reference answer as above, phases by the\n"
    "                       database's names (the far side of a gap as its\n"
    "                       second set, FCC_A1#2); --wt takes its masses\n"
    "  --all-pairs DIR      map every pair of the database's elements into DIR:\n"
    "                       A-B.json, A-B-invariants.csv, A-B.png (drawn by\n"
    "                       phasediagram-plot) and index.csv; with --phases,\n"
    "                       --from, --to, --step, --celsius, --wt\n"
    "  --jobs N             pairs mapped side by side (default: one per processor)\n"
    "  --pairs A-B,C-D,...  only these pairs (to share the pairs among machines)\n"
    "\n"
    "Exit status: 0 on success (with --check: every row agrees with the map);\n"
    "1 when --check finds a row that differs; 2 for an error; 3 when the map is\n"
    "written but incomplete: a change it could not solve is given as 'unsolved'\n"
    "with its bracket, and named in a warning. With --all-pairs: 3 when a pair\n"
    "failed or is incomplete, 1 when DIR cannot be written.\n";

struct Options {
  std::string answer_path;
  std::optional<double> from, to;
  double step = 1.0;
  std::optional<std::string> csv_path, invariants_path, json_path, check_path;
  std::optional<std::string> names, liquids;
  bool show = false;
  bool help = false;
  // Questions about one alloy and the units of all tables.
  mapcli::Questions questions;
  mapcli::Units units;
  std::optional<std::string> masses;
  std::optional<std::string> elements, phases;  // databases only
  std::optional<std::string> all_pairs;          // the folder of every pair's map
  std::optional<std::string> jobs, pairs;
};

struct Failure {
  std::string message;
};

[[noreturn]] void fail(const std::string& message) { throw Failure{message}; }

// Names reach JSON, which holds UTF-8 only.
bool valid_utf8(std::string_view text) {
  for (std::size_t k = 0; k < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[k]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead < 0x80) length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;  // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return false;
    }
    if (k + length > text.size()) return false;
    for (std::size_t j = 1; j < length; ++j) {
      const unsigned char next = static_cast<unsigned char>(text[k + j]);
      if (next < (j == 1 ? low : 0x80) || next > (j == 1 ? high : 0xBF)) return false;
    }
    k += length;
  }
  return true;
}

double real_option(std::string_view option, const std::string& text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    fail(std::string(option) + ": \"" + text + "\" is not a number");
  return value;
}

Options parse_command_line(int argc, char** argv) {
  Options options;
  bool answer_given = false;
  for (int k = 1; k < argc; ++k) {
    std::string argument = argv[k];
    std::optional<std::string> inline_value;
    if (argument.starts_with("--") && argument.find('=') != std::string::npos) {
      inline_value = argument.substr(argument.find('=') + 1);
      argument = argument.substr(0, argument.find('='));
    }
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
    else if (argument == "--names") {
      options.names = value();
      if (!valid_utf8(*options.names)) fail("--names: the names are not valid UTF-8 text");
    }
    else if (argument == "--liquid") options.liquids = value();
    else if (argument == "--at") options.questions.at.push_back(value());
    else if (argument == "--reference") options.questions.reference = value();
    else if (argument == "--fractions") options.questions.fractions = value();
    else if (argument == "--scheil") options.questions.scheil = value();
    else if (argument == "--celsius") options.units.celsius = true;
    else if (argument == "--wt") options.units.weight_percent = true;
    else if (argument == "--masses") options.masses = value();
    else if (argument == "--elements") options.elements = value();
    else if (argument == "--phases") options.phases = value();
    else if (argument == "--all-pairs") options.all_pairs = value();
    else if (argument == "--jobs") options.jobs = value();
    else if (argument == "--pairs") options.pairs = value();
    else if (argument.size() > 1 && argument.front() == '-') fail("unknown option " + argument);
    else if (answer_given) fail("one answer file only, but " + argument + " is a second");
    else {
      options.answer_path = argument;
      answer_given = true;
    }
  }
  if (!options.help && !answer_given) fail("no answer file given");
  if (!(options.step > 0.0)) fail("--step must be above 0");
  if ((options.jobs || options.pairs) && !options.all_pairs) fail("--jobs and --pairs apply to --all-pairs");
  if (options.masses) {
    const std::size_t comma = options.masses->find(',');
    if (comma == std::string::npos) fail("--masses takes two molar masses in g/mol, as 207.2,118.71");
    options.units.mass_A = real_option("--masses", options.masses->substr(0, comma));
    options.units.mass_B = real_option("--masses", options.masses->substr(comma + 1));
    if (!(options.units.mass_A > 0.0 && options.units.mass_B > 0.0)) fail("--masses: both molar masses must be above 0");
  }
  return options;
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == ',') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

void apply_names_and_liquids(const Options& options, equilibrium::System& system) {
  const std::size_t n = system.phases.size();
  if (options.names) {
    const std::vector<std::string> names = split(*options.names);
    if (names.size() != n)
      fail("--names gives " + std::to_string(names.size()) + " names for " + std::to_string(n) + " phases");
    for (std::size_t p = 0; p < n; ++p) {
      if (names[p].empty() || names[p].find_first_of(";\"\n\r") != std::string::npos)
        fail("--names: \"" + names[p] + "\" cannot name a phase (empty, or holding ; \" or a line end)");
      for (std::size_t q = 0; q < p; ++q)
        if (names[q] == names[p])
          fail("--names: \"" + names[p] + "\" names both phase " + std::to_string(q + 1) + " and phase " +
               std::to_string(p + 1));
      system.phases[p].name = names[p];
    }
  }
  if (!options.liquids) {
    if (n > 0) system.phases[0].liquid = true;
    return;
  }
  if (*options.liquids == "none") return;
  for (const std::string& part : split(*options.liquids)) {
    int number = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
    if (error != std::errc() || end != part.data() + part.size() || number < 1 || std::size_t(number) > n)
      fail("--liquid: \"" + part + "\" is not a phase number from 1 to " + std::to_string(n));
    system.phases[std::size_t(number - 1)].liquid = true;
  }
}

// How messages name a path: "-" is standard input or output.
std::string shown(const std::string& path, std::string_view dash) { return path == "-" ? std::string(dash) : path; }

std::string read_whole_file(const std::string& path) {
  const bool standard_input = path == "-";
  std::FILE* file = standard_input ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) fail(path + ": cannot be read: " + std::strerror(errno));
  files::StreamContents contents = files::read_to_end(file);
  if (!standard_input) std::fclose(file);
  if (contents.error != 0) fail(shown(path, "standard input") + ": cannot be read: " + std::strerror(contents.error));
  return std::move(contents.bytes);
}

void write_standard_output(const std::string& contents) {
  std::cout << contents << std::flush;
  if (!std::cout) fail("standard output: cannot be written");
}

// Two paths for one file: the same device and inode where both exist, the
// same normalised absolute path otherwise. A device such as /dev/null takes
// any number of outputs.
bool same_file(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino && !S_ISCHR(first.st_mode);
  std::error_code ignored;
  return std::filesystem::weakly_canonical(std::filesystem::absolute(a, ignored), ignored) ==
         std::filesystem::weakly_canonical(std::filesystem::absolute(b, ignored), ignored);
}

// Every output file is written once, and never over an input.
void refuse_shared_files(const Options& options) {
  struct Named {
    std::string what;
    std::optional<std::string> path;
  };
  const Named outputs[] = {{"--csv", options.csv_path}, {"--invariants", options.invariants_path},
                           {"--json", options.json_path}};
  const Named inputs[] = {{"the answer file", options.answer_path}, {"the rows of --check", options.check_path}};
  for (std::size_t k = 0; k < std::size(outputs); ++k) {
    const Named& output = outputs[k];
    if (!output.path || *output.path == "-") continue;
    for (std::size_t j = 0; j < k; ++j)
      if (outputs[j].path && *outputs[j].path != "-" && same_file(*outputs[j].path, *output.path))
        fail(outputs[j].what + " and " + output.what + " name one file, " + *output.path);
    for (const Named& input : inputs)
      if (input.path && *input.path != "-" && same_file(*input.path, *output.path))
        fail(output.what + " " + *output.path + " would overwrite " + input.what);
  }
  if (options.answer_path == "-" && options.check_path == "-")
    fail("the answer file and --check cannot both be read from standard input");
}

// Refuses a grid too large to map or reaching 0 K; `where` begins the message.
equilibrium::Grid checked_grid(const equilibrium::Grid& grid, const std::string& where) {
  const std::string range = "the grid from " + mapcli::shortest(grid.from) + " to " + mapcli::shortest(grid.to) +
                            " K at step " + mapcli::shortest(grid.step) + " K";
  if (equilibrium::grid_size(grid) > kMaxTemperatures)
    fail(where + range + " holds " + mapcli::shortest(equilibrium::grid_size(grid)) + " temperatures; at most " +
         std::to_string(int(kMaxTemperatures)) + " are mapped");
  if (equilibrium::grid_size(grid) == 0) fail(where + range + " holds no temperature: it runs backwards");
  if (!(grid.from > 0.0)) fail(where + range + " reaches 0 K or below");
  return grid;
}

// The rows of --check: at least one, every one above 0 K.
std::vector<results::ResultRow> rows_to_check(const std::string& path) {
  const std::string name = shown(path, "standard input");
  std::vector<results::ResultRow> rows;
  try {
    rows = results::parse_results(read_whole_file(path));
  } catch (const results::ResultsFileError& malformed) {
    fail(name + ":" + std::to_string(malformed.line()) + ": " + malformed.what());
  }
  if (rows.empty()) fail(name + ": no rows to check");
  for (const results::ResultRow& row : rows)
    if (!(row.temperature > 0.0))
      fail(name + ":" + std::to_string(row.line) + ": a row at " + mapcli::shortest(row.temperature) +
           " K: temperatures lie above 0 K");
  return rows;
}

// The program writes rows only inside the answer file's range, with
// compositions between 0 and 1; a row outside either was made for another
// system. Returns the hint for the first such row, if any.
std::optional<std::string> foreign_row_hint(const std::string& path, const std::vector<results::ResultRow>& rows,
                                            const equilibrium::System& system) {
  const std::string after = ": the rows may come from another answer file";
  for (const results::ResultRow& row : rows) {
    const std::string where = shown(path, "standard input") + ":" + std::to_string(row.line) + ": ";
    if (row.temperature < system.TLOW || row.temperature > system.THIGH)
      return where + "the row at " + mapcli::shortest(row.temperature) + " K lies outside the answer file's range, " +
             std::to_string(system.TLOW) + " to " + std::to_string(system.THIGH) + " K" + after;
    for (double x : row.values)
      if (std::isfinite(x) && (x < 0.0 || x > 1.0))
        return where + "the composition " + mapcli::shortest(x) + " at " + mapcli::shortest(row.temperature) +
               " K lies outside 0 to 1" + after;
  }
  return std::nullopt;
}

// The files a run writes, all prepared before any is touched: a failure
// leaves no output written. Standard output is written last, after the files.
class Outputs {
 public:
  void add(const std::string& path, const std::string& text) {
    if (path == "-") {
      to_standard_output_ += text;
      return;
    }
    try {
      staged_.emplace_back(path, text);
    } catch (const files::OutputFileError& error) {
      fail(error.path() + ": cannot be written: " + error.what());
    }
  }

  void commit() {
    try {
      for (files::StagedFile& file : staged_) file.commit();
    } catch (const files::OutputFileError& error) {
      fail(error.path() + ": cannot be written: " + error.what());
    }
    if (!to_standard_output_.empty()) write_standard_output(to_standard_output_);
  }

 private:
  std::vector<files::StagedFile> staged_;
  std::string to_standard_output_;
};

// --at, --fractions, --scheil: every question is checked before the map is
// computed, and every answer formed before the first file is written.
int answer(const Options& options, const equilibrium::System& system, const equilibrium::Grid& grid,
           const mapcli::Units& units, bool by_name) {
  if (options.check_path) fail("--check is not asked with --at, --fractions or --scheil");
  if (options.json_path && options.questions.at.empty()) fail("--json answers --at; the paths are tables: --csv FILE");
  mapcli::Answer answer;
  equilibrium::PhaseMap map;
  try {
    mapcli::check_questions(options.questions, system, grid, units);
    map = equilibrium::compute_map(system, grid);
    answer = mapcli::answer_questions(options.questions, map, by_name, units);
  } catch (const mapcli::QuestionError& error) {
    fail(error.what());
  }
  Outputs outputs;
  if (options.invariants_path) outputs.add(*options.invariants_path, mapcli::invariants_csv(map, by_name, units));
  if (options.csv_path) outputs.add(*options.csv_path, answer.csv);
  if (options.json_path) outputs.add(*options.json_path, *answer.json);
  if (!options.csv_path && !options.json_path) outputs.add("-", answer.text);
  outputs.commit();
  return 0;
}

// The temperatures given on the command line, in kelvin.
std::optional<double> option_kelvin(const Options& options, const std::optional<double>& T) {
  if (T) return options.units.kelvin(*T);
  return std::nullopt;
}

equilibrium::Grid grid_of(const Options& options, const mapcli::AnswerFile& answers) {
  const equilibrium::Grid grid{option_kelvin(options, options.from).value_or(answers.system.TLOW),
                               option_kelvin(options, options.to).value_or(answers.system.THIGH), options.step};
  return checked_grid(grid, shown(options.answer_path, "standard input") + ":" + std::to_string(answers.range_line) + ": ");
}

equilibrium::Grid database_grid(const Options& options, const equilibrium::System& system) {
  equilibrium::Grid grid{option_kelvin(options, options.from).value_or(equilibrium::default_database_from()), 0.0,
                         options.step};
  grid.to = options.to ? options.units.kelvin(*options.to) : equilibrium::default_database_to(system);
  return checked_grid(grid, shown(options.answer_path, "standard input") + ": ");
}

// Adds the tables asked for to `outputs` (the tie-lines to standard output
// when none is) and warns of every unsolved change: 0, or kExitIncomplete for
// a map with one.
int write_map(const Options& options, const mapcli::Units& units, const equilibrium::PhaseMap& map, bool by_name,
              Outputs& outputs) {
  const bool table_asked = options.csv_path || options.invariants_path || options.json_path;
  for (const std::string& warning : mapcli::unsolved_warnings(map, by_name))
    std::cerr << kProgram << ": " << warning << "\n";
  if (options.csv_path) outputs.add(*options.csv_path, mapcli::tielines_csv(map, by_name, units));
  if (options.invariants_path) outputs.add(*options.invariants_path, mapcli::invariants_csv(map, by_name, units));
  if (options.json_path) outputs.add(*options.json_path, equilibrium::to_json(map));
  if (!table_asked) outputs.add("-", mapcli::tielines_csv(map, by_name, units));
  return equilibrium::complete(map) ? 0 : kExitIncomplete;
}

int run_database(const Options& options, const std::string& contents) {
  if (options.names || options.liquids) fail("--names and --liquid apply to answer files only");
  if (options.check_path) fail("--check applies to answer files only");
  const std::string name = shown(options.answer_path, "standard input");
  equilibrium::BinarySelection selection;
  try {
    selection = mapcli::read_binary(name, contents, options.elements, options.phases);
  } catch (const mapcli::DatabaseError& error) {
    fail(error.what());
  }
  if (options.show) {
    write_standard_output(mapcli::database_text(selection));
    return 0;
  }
  equilibrium::System system;
  try {
    system = equilibrium::database_system(selection);
  } catch (const std::invalid_argument& error) {
    fail(name + ": " + error.what());
  }
  if (system.phases.empty()) fail(name + ": no phase of the database takes " + selection.A.name + "-" + selection.B.name);
  // Weight percent takes the database's masses unless --masses names others.
  mapcli::Units units = options.units;
  if (units.weight_percent && !options.masses) {
    units.mass_A = selection.A.mass;
    units.mass_B = selection.B.mass;
    if (!(units.mass_A > 0.0 && units.mass_B > 0.0))
      fail(name + ": the database gives no molar mass for " + selection.A.name + " or " + selection.B.name +
           "; --wt needs --masses MA,MB");
  }
  const equilibrium::Grid grid = database_grid(options, system);
  if (options.questions.asked()) return answer(options, system, grid, units, true);
  equilibrium::PhaseMap map = equilibrium::compute_map(system, grid);
  map.elements = {selection.A.name, selection.B.name};
  map.masses = {selection.A.mass, selection.B.mass};
  map.database = contents;
  Outputs outputs;
  const int status = write_map(options, units, map, true, outputs);
  outputs.commit();
  return status;
}

int run_all_pairs(const Options& options) {
  if (options.elements || options.show || options.csv_path || options.invariants_path || options.json_path)
    fail("--all-pairs writes every pair's files into its folder: not with --elements, --show, --csv, "
         "--invariants or --json");
  if (options.check_path || options.names || options.liquids || options.masses || options.questions.asked())
    fail("--all-pairs maps a database: --check, --names, --liquid, --masses, --at, --fractions and --scheil "
         "do not apply");
  const std::string name = shown(options.answer_path, "standard input");
  const std::string contents = read_whole_file(options.answer_path);
  if (!tdb::looks_like_tdb(contents)) fail("--all-pairs maps a database, but " + name + " is an answer file");
  mapcli::AllPairsRequest request;
  request.folder = *options.all_pairs;
  request.pair.from = option_kelvin(options, options.from);
  request.pair.to = option_kelvin(options, options.to);
  request.pair.step = options.step;
  request.pair.units = options.units;
  request.pair.database_text = contents;
  if (options.jobs) {
    int jobs = 0;
    const auto [end, error] = std::from_chars(options.jobs->data(), options.jobs->data() + options.jobs->size(), jobs);
    if (error != std::errc() || end != options.jobs->data() + options.jobs->size() || jobs < 1)
      fail("--jobs: \"" + *options.jobs + "\" is not a whole number above 0");
    request.jobs = unsigned(jobs);
  }
  tdb::DatabaseDescription database;
  try {
    database = mapcli::read_database(name, contents);
    request.pairs = options.pairs ? mapcli::named_pairs(database, *options.pairs) : mapcli::element_pairs(database);
    if (options.phases) request.pair.phases = mapcli::upper_case_list(*options.phases);
    // A phase missing from every pair is a mistake of the command line.
    for (const std::string& phase : request.pair.phases.value_or(std::vector<std::string>{}))
      if (std::none_of(database.phases.begin(), database.phases.end(), [&](const auto& p) { return p.name == phase; }))
        fail(name + ": phase " + phase + " is not in the database");
  } catch (const mapcli::DatabaseError& error) {
    fail(error.what());
  }
  const auto outcome = mapcli::map_all_pairs(database, request, [](const std::string& message) {
    std::cerr << kProgram << ": " << message << "\n";
  });
  if (outcome == mapcli::AllPairsOutcome::folder_unwritable) return kExitFolderUnwritable;
  return outcome == mapcli::AllPairsOutcome::complete ? 0 : kExitIncomplete;
}

int run(const Options& options) {
  if (options.all_pairs) return run_all_pairs(options);
  refuse_shared_files(options);
  const std::string contents = read_whole_file(options.answer_path);
  if (tdb::looks_like_tdb(contents)) return run_database(options, contents);
  if (options.elements || options.phases) fail("--elements and --phases apply to databases only");
  if (options.units.weight_percent && !options.masses) fail("--wt needs the molar masses: --masses MA,MB");
  mapcli::AnswerFile answers;
  try {
    answers = mapcli::read_answer_file(contents);
  } catch (const mapcli::AnswerFileError& error) {
    fail(shown(options.answer_path, "standard input") + ":" + std::to_string(error.line()) + ": " + error.what());
  }
  if (answers.system.phases.empty())
    fail(shown(options.answer_path, "standard input") + ":" + std::to_string(answers.phases_line) +
         ": no phases: a map needs one at least");
  apply_names_and_liquids(options, answers.system);
  const equilibrium::Grid grid = grid_of(options, answers);
  if (options.show) {
    write_standard_output(mapcli::system_text(answers.system, grid));
    return 0;
  }

  if (options.questions.asked()) return answer(options, answers.system, grid, options.units, options.names.has_value());

  std::optional<std::string> report;
  bool agrees = true;
  bool map_complete = true;
  if (options.check_path) {
    const std::vector<results::ResultRow> rows = rows_to_check(*options.check_path);
    const std::vector<equilibrium::RowCheck> checks = equilibrium::check_rows(answers.system, rows);
    for (const equilibrium::RowCheck& check : checks) agrees = agrees && check.agrees();
    report = mapcli::check_report(checks, answers.system);
    if (const auto hint = foreign_row_hint(*options.check_path, rows, answers.system))
      std::cerr << kProgram << ": " << *hint << "\n";
  }

  Outputs outputs;
  const bool table_asked = options.csv_path || options.invariants_path || options.json_path;
  if (table_asked || !options.check_path) {
    map_complete = write_map(options, options.units, equilibrium::compute_map(answers.system, grid),
                             options.names.has_value(), outputs) == 0;
  }
  if (report) outputs.add("-", *report);
  outputs.commit();
  if (!agrees) return kExitDiffers;
  return map_complete ? 0 : kExitIncomplete;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = parse_command_line(argc, argv);
    if (options.help) {
      write_standard_output(std::string(kHelp));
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
