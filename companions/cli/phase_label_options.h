// --label PHASE=TEXT and --labels FILE, declared alike in both companions.
#pragma once

namespace CLI {
class App;
}

namespace cli {

class PhaseLabels;

// Declares both options on `app`, filling `labels`: the file's first, then
// each --label, so a label given on the command line wins. A malformed
// label or an unreadable or malformed file is a UsageError naming it.
void add_label_options(CLI::App& app, PhaseLabels& labels);

}  // namespace cli
