#include "cli/input_error.h"

namespace cli {

std::string located(const std::string& input, int line, const std::string& problem) {
  return input + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + problem;
}

InputError::InputError(const std::string& input, int line, const std::string& problem)
    : std::runtime_error(located(input, line, problem)), problem_(problem) {}

std::string input_name(const std::string& path) { return path == "-" ? "standard input" : path; }

}  // namespace cli
