#include "map/path_tables.h"

#include "map/map_tables.h"
#include "map/number_text.h"

namespace mapcli {

double solid_amount(const equilibrium::ScheilRow& row, double x, const cli::Units& units) {
  // The solid is whatever the remaining liquid is not: its mass share follows
  // from the liquid's, whose composition the row gives.
  return 1.0 - units.amount(1.0 - row.solid_fraction, row.x_liquid, x);
}

std::string fractions_csv(const std::vector<equilibrium::PathRow>& rows, const equilibrium::System& system, double x,
                          bool by_name, const cli::Units& units) {
  std::string csv =
      units.T_column() + ",phase," + units.x_column("x_phase") + "," + units.amount_column("phase") + ",invariant\n";
  for (const equilibrium::PathRow& row : rows)
    for (std::size_t k = 0; k < row.phases.size(); ++k) {
      const equilibrium::PhaseAtPoint& phase = row.phases[k];
      csv += table_number(units.temperature(row.T)) + "," + listed_label(row.phases, k, system, by_name, units.labels) +
             "," + table_number(units.composition(phase.x)) + "," +
             table_number(units.amount(phase.amount, phase.x, x)) + "," +
             (row.invariant ? std::string(equilibrium::kind_name(*row.invariant)) : "") + "\n";
    }
  return csv;
}

std::string fractions_text(const std::vector<equilibrium::PathRow>& rows, const equilibrium::System& system, double x,
                           const cli::Units& units) {
  std::string text = "Equilibrium path of " + units.x_unit() + " = " + readable(units.composition(x), 10) +
                     ": each phase as name, " + units.x_unit() + ", " + units.amount_basis() + "\n";
  for (const equilibrium::PathRow& row : rows) {
    text += readable(units.temperature(row.T), 10) + " " + units.T_unit() + ":";
    for (std::size_t k = 0; k < row.phases.size(); ++k) {
      const equilibrium::PhaseAtPoint& phase = row.phases[k];
      text += std::string(k ? "," : "") + " " + listed_label(row.phases, k, system, true, units.labels) + " " +
              readable(units.composition(phase.x), 6) + " " + readable(units.amount(phase.amount, phase.x, x), 6);
    }
    if (row.invariant) text += " (" + std::string(equilibrium::kind_name(*row.invariant)) + ")";
    text += "\n";
  }
  return text;
}

std::string scheil_csv(const std::vector<equilibrium::ScheilRow>& rows, const equilibrium::System& system, double x,
                       bool by_name, const cli::Units& units) {
  std::string csv = units.T_column() + "," + units.x_column("x_liquid") + "," + units.amount_column("solid") +
                    ",solid_phase,rest_freezes\n";
  for (const equilibrium::ScheilRow& row : rows)
    csv += table_number(units.temperature(row.T)) + "," + table_number(units.composition(row.x_liquid)) + "," +
           table_number(solid_amount(row, x, units)) + "," +
           (row.solid_phase ? phase_label(system, row.solid_phase, by_name, units.labels) : "") + "," +
           (row.rest_freezes ? "1" : "0") + "\n";
  return csv;
}

std::string scheil_text(const std::vector<equilibrium::ScheilRow>& rows, const equilibrium::System& system, double x,
                        const cli::Units& units) {
  std::string text = "Scheil solidification of " + units.x_unit() + " = " + readable(units.composition(x), 10) +
                     ": the liquid's composition and the solid's " + (units.weight_percent ? "mass" : "mole") +
                     " fraction\n";
  for (const equilibrium::ScheilRow& row : rows) {
    text += readable(units.temperature(row.T), 10) + " " + units.T_unit() + ": liquid " +
            readable(units.composition(row.x_liquid), 6) + ", solid " + readable(solid_amount(row, x, units), 6);
    if (row.rest_freezes)
      text += ", the rest freezes";
    else if (row.solid_phase)
      text += ", forming " + phase_label(system, row.solid_phase, true, units.labels);
    text += "\n";
  }
  if (rows.empty()) text += "the alloy is not liquid alone at the top temperature\n";
  return text;
}

}  // namespace mapcli
