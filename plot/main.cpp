// phasediagram-plot: draws the rows of a results file as an SVG phase diagram.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/results_file.h"
#include "plot/svg_diagram.h"

namespace {

// Exit statuses for failure; success returns a literal 0. Status 1 covers a results file that
// cannot be read or parsed and a picture that cannot be written, and 2 covers any command-line
// mistake, as the help text promises.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kProgram = "phasediagram-plot";

constexpr std::string_view kHelp =
    "Usage: phasediagram-plot [OPTIONS] [RESULTS_FILE]\n"
    "\n"
    "Draws the phase diagram held in a results file of phasediagram (default\n"
    "\"data.txt\") as a standalone SVG picture: mole fraction of B from 0 to 1\n"
    "across, temperature up. Every composition of a row is a point at the row's\n"
    "temperature, and the values of a row, taken two by two, are the two ends of\n"
    "a tie-line, drawn as a thin line, so that two-phase fields appear shaded.\n"
    "A value that is NaN or Infinity is not drawn, nor is a tie-line with such\n"
    "an end; a composition outside 0 to 1 is drawn on the edge of the frame.\n"
    "\n"
    "Options:\n"
    "  --title TEXT         the title above the diagram (default \"Phase diagram\")\n"
    "  -o, --output PATH    the SVG file to write (default \"diagram.svg\")\n"
    "  -h, --help           print this help and exit\n"
    "\n"
    "Exit status: 0 when the picture is written; 1 when the results file cannot\n"
    "be read or is malformed (the message names the line), or the picture cannot\n"
    "be written; 2 for a mistake on the command line.\n";

// The defaults stand whenever an option is not given; the first operand on the command line
// replaces results_path.
struct Options {
  std::string results_path = "data.txt";
  std::string output_path = "diagram.svg";
  std::string title = "Phase diagram";
  bool help = false;
};

// The usage status is returned so that the caller can hand it straight back out of main.
int usage_error(const std::string& message) {
  std::cerr << kProgram << ": " << message << "\nTry '" << kProgram << " --help'.\n";
  return kExitUsage;
}

// Fills `options` from the command line; returns an exit status when the run
// must end here (a usage error), nothing otherwise.
std::optional<int> parse_command_line(int argc, char** argv, Options& options) {
  // A second operand is an error rather than silently replacing the first. After "--", every
  // argument is an operand, so "-- -odd.txt" reads a file whose name starts with a dash.
  bool results_path_given = false;
  bool only_operands = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view argument = argv[k];
    // Consumes the next argument by advancing the loop's k, whatever it looks like: "--title -o"
    // takes "-o" as the title. With no next argument it reports the usage error.
    const auto value_of = [&](std::string_view option, std::string& target) -> std::optional<int> {
      if (k + 1 >= argc) return usage_error("option " + std::string(option) + " needs a value");
      target = argv[++k];
      return std::nullopt;
    };
    if (!only_operands && argument == "--") {
      only_operands = true;
    } else if (!only_operands && (argument == "-h" || argument == "--help")) {
      // Parsing goes on after help is asked for, so "--help --bogus" still ends with status 2;
      // only a clean command line prints the help.
      options.help = true;
    } else if (!only_operands && argument == "--title") {
      if (auto status = value_of(argument, options.title)) return status;
    } else if (!only_operands && argument.starts_with("--title=")) {
      // 8 is the length of "--title=", so "--title=Fe-C" gives "Fe-C"; an empty value is accepted.
      options.title = argument.substr(8);
    } else if (!only_operands && (argument == "-o" || argument == "--output")) {
      if (auto status = value_of(argument, options.output_path)) return status;
    } else if (!only_operands && argument.starts_with("--output=")) {
      options.output_path = argument.substr(9);
    } else if (!only_operands && argument.size() > 1 && argument.front() == '-') {
      return usage_error("unknown option " + std::string(argument));
    } else if (results_path_given) {
      return usage_error("only one results file can be drawn, but " + std::string(argument) + " is a second");
    } else {
      options.results_path = argument;
      results_path_given = true;
    }
  }
  return std::nullopt;
}

// The whole file, or nothing with `error` set to the system's reason.
std::optional<std::string> read_whole_file(const std::string& path, std::string& error) {
  // Binary mode, so the bytes reach the parser unchanged.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string contents;
  char buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, count);
  // The read loop stops on end of file and on error alike; ferror tells them apart. errno is saved
  // before fclose, which may change it.
  const bool failed = std::ferror(file) != 0;
  const int reason = errno;
  std::fclose(file);
  if (failed) {
    error = std::strerror(reason);
    return std::nullopt;
  }
  return contents;
}

bool write_whole_file(const std::string& path, std::string_view contents, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  // If the write fell short, its errno is the reason. If only the close failed (the buffered bytes
  // could not be flushed), the close's errno is used instead.
  int reason = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && !closed) reason = errno;
  if (!written || !closed) {
    error = std::strerror(reason);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::optional<int> status = parse_command_line(argc, argv, options)) return *status;
  if (options.help) {
    std::cout << kHelp;
    return 0;
  }

  std::string error;
  const std::optional<std::string> contents = read_whole_file(options.results_path, error);
  if (!contents) {
    std::cerr << kProgram << ": cannot read " << options.results_path << ": " << error << "\n";
    return kExitFailure;
  }

  std::vector<results::ResultRow> rows;
  try {
    // A malformed file throws with the line number, which the message reports beside the path.
    rows = results::parse_results(*contents);
  } catch (const results::ResultsFileError& malformed) {
    std::cerr << kProgram << ": " << options.results_path << ", line " << malformed.line() << ": "
              << malformed.what() << "\n";
    return kExitFailure;
  }

  // The output file is opened only after parsing succeeded, so an unreadable or malformed results
  // file leaves any existing picture untouched.
  if (!write_whole_file(options.output_path, plot::render_svg(rows, options.title), error)) {
    std::cerr << kProgram << ": cannot write " << options.output_path << ": " << error << "\n";
    return kExitFailure;
  }
  return 0;
}
