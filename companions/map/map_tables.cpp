#include "map/map_tables.h"

#include <charconv>
#include <cmath>

#include "equilibrium/point_equilibrium.h"
#include "map/number_text.h"

namespace mapcli {

std::string shortest(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

std::string phase_label(const equilibrium::System& system, int phase, bool by_name, const cli::PhaseLabels& labels) {
  if (by_name && phase >= 1 && std::size_t(phase) <= system.phases.size())
    return labels.shown(system.phases[std::size_t(phase - 1)].name);
  return std::to_string(phase);
}

std::string set_label(const equilibrium::System& system, int phase, bool by_name, bool second,
                      const cli::PhaseLabels& labels) {
  if (!by_name || !second) return phase_label(system, phase, by_name, labels);
  return labels.shown(system, phase, true);
}

std::string listed_label(const std::vector<equilibrium::PhaseAtPoint>& phases, std::size_t k,
                         const equilibrium::System& system, bool by_name, const cli::PhaseLabels& labels) {
  return set_label(system, phases[k].phase, by_name, k > 0 && phases[k].phase == phases[k - 1].phase, labels);
}

namespace {

// A mole fraction within 1e-3 of 1 whose complement the solver kept is
// written from that complement, so that it reads as 1 only when it is 1.
std::string composition_text(double x, double y, const cli::Units& units) {
  if (!units.weight_percent && equilibrium::complement_tells(y)) return one_less(y);
  return shortest(units.composition(x));
}

std::string linear_text(const equilibrium::Linear& value) {
  std::string text = shortest(value.a);
  text += value.b < 0.0 ? " - " + shortest(-value.b) : " + " + shortest(value.b);
  return text + "·T";
}

}  // namespace

std::string tielines_csv(const equilibrium::PhaseMap& map, bool by_name, const cli::Units& units) {
  std::string csv = units.T_column() + ",phase_a," + units.x_column("x_a") + ",phase_b," + units.x_column("x_b") + "\n";
  for (const equilibrium::TieLine& t : map.tielines)
    csv += shortest(units.temperature(t.T)) + "," + phase_label(map.system, t.phase_a, by_name, units.labels) + "," +
           composition_text(t.x_a, t.y_a, units) + "," +
           set_label(map.system, t.phase_b, by_name, t.phase_a == t.phase_b, units.labels) + "," +
           composition_text(t.x_b, t.y_b, units) + "\n";
  return csv;
}

std::string invariants_csv(const equilibrium::PhaseMap& map, bool by_name, const cli::Units& units) {
  std::string csv = units.T_column() + ",kind,phases,compositions\n";
  for (const equilibrium::Invariant& invariant : map.invariants) {
    // An unsolved change gives its bracket, a list of two temperatures like
    // the other lists of the line, in place of a temperature it does not have.
    if (invariant.kind == equilibrium::InvariantKind::Unsolved)
      csv += shortest(units.temperature(invariant.T_from)) + ";" + shortest(units.temperature(invariant.T_to));
    else
      csv += shortest(units.temperature(invariant.T));
    csv += "," + std::string(equilibrium::kind_name(invariant.kind)) + ",";
    for (std::size_t k = 0; k < invariant.phases.size(); ++k)
      csv += (k ? ";" : "") + set_label(map.system, invariant.phases[k], by_name,
                                        k > 0 && invariant.phases[k] == invariant.phases[k - 1], units.labels);
    csv += ",";
    const bool complements = invariant.complements.size() == invariant.compositions.size();
    for (std::size_t k = 0; k < invariant.compositions.size(); ++k)
      csv += (k ? ";" : "") +
             composition_text(invariant.compositions[k], complements ? invariant.complements[k] : std::nan(""), units);
    csv += "\n";
  }
  return csv;
}

std::vector<std::string> unsolved_warnings(const equilibrium::PhaseMap& map, bool by_name) {
  std::vector<std::string> warnings;
  for (const equilibrium::Invariant& invariant : map.invariants) {
    if (invariant.kind != equilibrium::InvariantKind::Unsolved) continue;
    std::string text = "warning: a change";
    for (std::size_t k = 0; k < invariant.phases.size(); ++k)
      text += (k ? ";" : " of phases ") + phase_label(map.system, invariant.phases[k], by_name);
    text += " between " + shortest(invariant.T_from) + " and " + shortest(invariant.T_to) + " K was not solved";
    if (invariant.jumping_phase)
      text += ": the energy of " + phase_label(map.system, invariant.jumping_phase, by_name) + " jumps by " +
              readable(invariant.jump, 3) + " J/mol there, where the pieces of its description in T do not meet";
    warnings.push_back(text);
  }
  return warnings;
}

std::vector<std::string> left_out_warnings(const equilibrium::PhaseMap& map) {
  if (map.left_out.empty()) return {};
  std::string names, reasons;
  for (const equilibrium::LeftOutPhase& phase : map.left_out) {
    names += (names.empty() ? "" : ", ") + phase.name;
    reasons += "; " + phase.name + " " + phase.reason;
  }
  return {"warning: the map is incomplete without " + names + reasons + " (--phases without " +
          (map.left_out.size() == 1 ? "it" : "them") + " maps the rest as a metastable diagram)"};
}

std::string system_text(const equilibrium::System& system, const equilibrium::Grid& grid) {
  std::string text = std::to_string(system.phases.size()) + " phases (energies J/mol, T in K)\n";
  for (std::size_t p = 0; p < system.phases.size(); ++p) {
    const equilibrium::Phase& phase = system.phases[p];
    text += "phase " + std::to_string(p + 1);
    if (phase.name != "phase " + std::to_string(p + 1)) text += " \"" + phase.name + "\"";
    text += phase.liquid ? " (liquid)\n" : "\n";
    text += "  G(A) = " + linear_text(phase.GA) + "\n";
    text += "  G(B) = " + linear_text(phase.GB) + "\n";
    for (std::size_t m = 0; m < 3; ++m)
      text += "  L" + std::to_string(m + 1) + "   = " + linear_text(phase.L[m]) + "\n";
  }
  text += "temperature range " + std::to_string(system.TLOW) + " to " + std::to_string(system.THIGH) + " K\n";
  text += "grid " + shortest(grid.from) + " to " + shortest(grid.to) + " K, step " + shortest(grid.step) + " K\n";
  return text;
}

}  // namespace mapcli
