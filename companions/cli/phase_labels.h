// The names a user gives phases for showing (--label PHASE=TEXT, --labels
// FILE): "FCC_A1=α", and "FCC_A1#2=α′" for the far side of a gap inside
// FCC_A1. A phase without one is shown by its own name.
#pragma once

#include <map>
#include <string>

#include "equilibrium/phase_map.h"

namespace cli {

class PhaseLabels {
 public:
  // "PHASE=TEXT"; throws cli::UsageError, naming `option`, when there is no
  // '=' or either side is empty. A later label of a phase replaces an earlier.
  void add(const std::string& option, const std::string& assignment);
  // One PHASE=TEXT a line; blank lines and lines starting with '#' are
  // skipped. Throws cli::InputError "FILE:LINE: ..." for a malformed line,
  // and "cannot read FILE: ..." when it cannot be read.
  void read_file(const std::string& path);
  // The same for a file's `text` already read, named `name` in the errors.
  void read_text(const std::string& name, const std::string& text);

  // `label` as shown, where a phase's own label is its name ("FCC_A1") and
  // a second set's is its name with "#2" ("FCC_A1#2"): a second set takes its
  // own label, else its phase's label with "#2".
  std::string shown(const std::string& label) const;
  // Phase `phase` (numbered from 1) of `system` as shown, `second` for the
  // far set of a gap inside it.
  std::string shown(const equilibrium::System& system, int phase, bool second) const;
  bool empty() const { return labels_.empty(); }
  // Whether `label` ("FCC_A1", "FCC_A1#2") was given a text of its own.
  bool names(const std::string& label) const { return labels_.contains(label); }
  // Every label given, by the label it replaces.
  const std::map<std::string, std::string>& given() const { return labels_; }

 private:
  // What is wrong with `assignment`, "" when it was taken.
  std::string added(const std::string& assignment);
  std::map<std::string, std::string> labels_;
};

}  // namespace cli
