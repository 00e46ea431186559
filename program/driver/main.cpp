/*
 * Parses the arguments after the program name and settles help, version and usage errors before
 * anything else. Only a Run action starts the dialogue and the sweep.
 */
#include <cstdlib>
#include <iostream>
#include <span>

#include "driver/command_line.h"
#include "driver/phase_diagram.h"

namespace {

constexpr int kUsageError = 2;

}  // namespace

int main(int argc, char** argv) {
  // With argc of 0 there is no program name to skip, so the span is empty rather than starting
  // past the end.
  const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  const driver::CommandLine command = driver::parse_command_line(arguments);
  // Help, version and mistakes are settled before the results file is
  // touched or a question asked.
  switch (command.action) {
    case driver::CommandAction::Help:
      std::cout << driver::usage_text() << std::flush;
      // Reports failure if writing the text to standard output failed.
      return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
    case driver::CommandAction::Version:
      std::cout << driver::version_text() << std::flush;
      return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
    case driver::CommandAction::UsageError:
      std::cerr << "phasediagram: " << command.error << "\nTry 'phasediagram --help' for more information.\n";
      return kUsageError;
    case driver::CommandAction::Run:
      break;
  }
  driver::run_phase_diagram(command.options);
  // Failures end the process inside run_phase_diagram, so reaching this line means success.
  return EXIT_SUCCESS;
}
