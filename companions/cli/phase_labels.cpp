#include "cli/phase_labels.h"

#include <fstream>
#include <sstream>

#include "cli/command_line.h"
#include "cli/input_error.h"

namespace cli {

namespace {

constexpr std::string_view kSecondSet = "#2";

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::string PhaseLabels::added(const std::string& assignment) {
  const std::size_t equals = assignment.find('=');
  const std::string phase = equals == std::string::npos ? "" : trimmed(assignment.substr(0, equals));
  const std::string text = equals == std::string::npos ? "" : trimmed(assignment.substr(equals + 1));
  if (phase.empty() || text.empty()) return "\"" + assignment + "\" is not PHASE=TEXT";
  labels_[phase] = text;
  return "";
}

void PhaseLabels::add(const std::string& option, const std::string& assignment) {
  if (const std::string problem = added(assignment); !problem.empty()) throw UsageError(option + ": " + problem);
}

void PhaseLabels::read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream whole;
  if (in) whole << in.rdbuf();
  if (!in) throw InputError("cannot read " + path + ": no such file, or not readable");
  read_text(path, whole.str());
}

void PhaseLabels::read_text(const std::string& name, const std::string& text) {
  std::istringstream whole(text);
  std::string line;
  for (int number = 1; std::getline(whole, line); ++number) {
    const std::string content = trimmed(line);
    if (content.empty() || content.front() == '#') continue;
    if (const std::string problem = added(content); !problem.empty()) throw InputError(name, number, problem);
  }
}

std::string PhaseLabels::shown(const std::string& label) const {
  if (const auto found = labels_.find(label); found != labels_.end()) return found->second;
  const bool second = label.size() > kSecondSet.size() && label.ends_with(kSecondSet);
  if (!second) return label;
  const std::string phase = label.substr(0, label.size() - kSecondSet.size());
  if (const auto found = labels_.find(phase); found != labels_.end()) return found->second + std::string(kSecondSet);
  return label;
}

std::string PhaseLabels::shown(const equilibrium::System& system, int phase, bool second) const {
  const std::string& name = system.phases.at(std::size_t(phase - 1)).name;
  return shown(second && equilibrium::named_by_database(system) ? name + std::string(kSecondSet) : name);
}

}  // namespace cli
