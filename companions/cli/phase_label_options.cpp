#include "cli/phase_label_options.h"

#include <CLI/CLI.hpp>

#include "cli/command_line.h"
#include "cli/input_error.h"
#include "cli/phase_labels.h"

namespace cli {

void add_label_options(CLI::App& app, PhaseLabels& labels) {
  // CLI11 runs the callbacks in the order the options are declared: the
  // file's labels are in place before those of --label replace them.
  app.add_option("--labels")->each([&labels](const std::string& path) {
    try {
      labels.read_file(path);
    } catch (const InputError& error) {
      throw UsageError(std::string("--labels: ") + error.what());
    }
  });
  app.add_option("--label")->each([&labels](const std::string& value) { labels.add("--label", value); });
}

}  // namespace cli
