#include "map/point_report.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "map/map_tables.h"
#include "map/number_text.h"

namespace mapcli {

namespace {

std::string name_of(const equilibrium::System& system, int phase, const cli::Units& units) {
  return phase_label(system, phase, true, units.labels);
}

// Width in characters as seen, not bytes: "·" and "°" take two bytes.
std::size_t shown_width(const std::string& text) {
  std::size_t shown = 0;
  for (unsigned char c : text) shown += (c & 0xC0) != 0x80;
  return shown;
}

std::string padded(std::string text, std::size_t width) {
  const std::size_t shown = shown_width(text);
  if (shown < width) text.append(width - shown, ' ');
  return text;
}

std::string phases_line(const equilibrium::PointEquilibrium& p, const equilibrium::System& system,
                        const cli::Units& units) {
  std::string line;
  for (std::size_t k = 0; k < p.phases.size(); ++k)
    line += (k ? " + " : "") + listed_label(p.phases, k, system, true, units.labels);
  return line;
}

// The table of one point: each column as wide as its usual width, or as its
// widest cell and two blanks, so that no two values run together (an amount
// of 1e-17, a G of -1.23456789e+05).
std::string table_text(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths = {12, 14, 12, 14, 14, 12, 0};
  for (const auto& row : rows)
    for (std::size_t c = 0; c + 1 < row.size(); ++c) widths[c] = std::max(widths[c], shown_width(row[c]) + 2);
  std::string text;
  for (const auto& row : rows) {
    text += "  ";
    for (std::size_t c = 0; c < row.size(); ++c) text += padded(row[c], widths[c]);
    text += "\n";
  }
  return text;
}

std::vector<std::string> table_row(std::string label, std::string x, std::string amount,
                                   const equilibrium::Properties& m) {
  return {std::move(label), std::move(x),     std::move(amount), readable(m.G, 9),
          readable(m.H, 9), readable(m.S, 7), readable(m.Cp, 7)};
}

}  // namespace

std::string points_text(const std::vector<equilibrium::PointEquilibrium>& points, const equilibrium::System& system,
                        const cli::Units& units) {
  std::string text;
  for (const equilibrium::PointEquilibrium& p : points) {
    if (!text.empty()) text += "\n";
    text += "At " + readable(units.temperature(p.T), 10) + " " + units.T_unit() + ", " + units.x_unit() + " = " +
            readable(units.composition(p.x), 10) + ": ";
    if (p.invariant) {
      text += "on the " + std::string(equilibrium::kind_name(*p.invariant)) + " line, " +
              phases_line(p, system, units) +
              "; the amounts are open (the lever rule leaves them to the path that led here)\n";
    } else {
      text += (p.phases.size() == 1 ? "one phase, " : "two phases, ") + phases_line(p, system, units) + "\n";
    }
    std::vector<std::vector<std::string>> rows = {
        {"phase", units.x_unit(), units.weight_percent ? "mass frac." : "mole frac.", "G", "H", "S", "Cp"}};
    for (std::size_t k = 0; k < p.phases.size(); ++k) {
      const equilibrium::PhaseAtPoint& phase = p.phases[k];
      rows.push_back(table_row(listed_label(p.phases, k, system, true, units.labels),
                               readable(units.composition(phase.x), 9),
                               readable(units.amount(phase.amount, phase.x, p.x), 9), phase.properties));
    }
    rows.push_back(table_row("mixture", readable(units.composition(p.x), 9), "1", p.mixture));
    text += table_text(rows);
    text += "  mu_A = " + readable(p.mu_A, 9) + " J/mol, a_A = " + readable(p.a_A, 8) + " (pure A as " +
            name_of(system, p.reference[0], units) + ")\n";
    text += "  mu_B = " + readable(p.mu_B, 9) + " J/mol, a_B = " + readable(p.a_B, 8) + " (pure B as " +
            name_of(system, p.reference[1], units) + ")\n";
  }
  if (!points.empty())
    text += "\nG and H in J/mol, S and Cp in J/(mol·K), amounts as " + units.amount_basis() +
            (units.weight_percent ? " (grams per gram" : " (moles per mole") +
            " of alloy).\nThe mixture's Cp is dH/dT along the equilibrium: in a two-phase field it holds the heat\n"
            "of the changing amounts.\n";
  return text;
}

std::string points_csv(const std::vector<equilibrium::PointEquilibrium>& points, const equilibrium::System& system,
                       bool by_name, const cli::Units& units) {
  std::string csv = units.T_column() + "," + units.x_column("x") + ",phase," + units.x_column("x_phase") + "," +
                    units.amount_column("phase") + ",G,H,S,Cp,mu_A,mu_B,a_A,a_B,reference_A,reference_B,invariant\n";
  for (const equilibrium::PointEquilibrium& p : points) {
    const std::string start = table_number(units.temperature(p.T)) + "," + table_number(units.composition(p.x)) + ",";
    const std::string end = "," + table_number(p.mu_A) + "," + table_number(p.mu_B) + "," + table_number(p.a_A) + "," +
                            table_number(p.a_B) + "," + phase_label(system, p.reference[0], by_name, units.labels) +
                            "," + phase_label(system, p.reference[1], by_name, units.labels) + "," +
                            (p.invariant ? std::string(equilibrium::kind_name(*p.invariant)) : "") + "\n";
    const auto properties = [](const equilibrium::Properties& m) {
      return table_number(m.G) + "," + table_number(m.H) + "," + table_number(m.S) + "," + table_number(m.Cp);
    };
    for (std::size_t k = 0; k < p.phases.size(); ++k) {
      const equilibrium::PhaseAtPoint& phase = p.phases[k];
      csv += start + listed_label(p.phases, k, system, by_name, units.labels) + "," +
             table_number(units.composition(phase.x)) + "," + table_number(units.amount(phase.amount, phase.x, p.x)) +
             "," + properties(phase.properties) + end;
    }
    csv += start + "mixture," + table_number(units.composition(p.x)) + ",1," + properties(p.mixture) + end;
  }
  return csv;
}

namespace {

nlohmann::json number(double value) {
  if (std::isnan(value)) return nullptr;
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return value;
}

nlohmann::json properties_json(const equilibrium::Properties& m) {
  return {{"G", number(m.G)}, {"H", number(m.H)}, {"S", number(m.S)}, {"Cp", number(m.Cp)}};
}

}  // namespace

std::string points_json(const std::vector<equilibrium::PointEquilibrium>& points, const equilibrium::System& system,
                        const cli::Units& units) {
  nlohmann::json list = nlohmann::json::array();
  for (const equilibrium::PointEquilibrium& p : points) {
    nlohmann::json phases = nlohmann::json::array();
    for (std::size_t k = 0; k < p.phases.size(); ++k) {
      const equilibrium::PhaseAtPoint& phase = p.phases[k];
      nlohmann::json entry = {{"number", phase.phase},
                              {"name", listed_label(p.phases, k, system, true, units.labels)},
                              {"x", number(phase.x)},
                              {"amount", number(phase.amount)}};
      if (units.weight_percent) entry["mass_amount"] = number(units.amount(phase.amount, phase.x, p.x));
      entry.update(properties_json(phase.properties));
      phases.push_back(entry);
    }
    list.push_back({{"T", p.T},
                    {"x", p.x},
                    {"invariant", p.invariant ? nlohmann::json(equilibrium::kind_name(*p.invariant)) : nullptr},
                    {"phases", phases},
                    {"mixture", properties_json(p.mixture)},
                    {"mu_A", number(p.mu_A)},
                    {"mu_B", number(p.mu_B)},
                    {"a_A", number(p.a_A)},
                    {"a_B", number(p.a_B)},
                    {"reference", {{"A", p.reference[0]}, {"B", p.reference[1]}}}});
  }
  const nlohmann::json document = {{"format", "phasediagram-map points"}, {"version", 1}, {"points", list}};
  return document.dump() + "\n";
}

}  // namespace mapcli
