/*
 * Turns surveys of many alloys into tables: the equilibria found at points into rows of activities
 * and chemical potentials, and the melting range of each alloy into rows of liquidus, solidus and
 * first solid. Each survey comes as CSV, with every number in table form and phases labelled by
 * name or by number as the caller asks, and as text, with phases by name and numbers rounded to a
 * few digits. Every temperature and composition passes through the given cli::Units before it is
 * written, so one survey prints in whatever units were chosen.
 */
#include "map/survey_tables.h"

#include "map/map_tables.h"
#include "map/number_text.h"

namespace mapcli {

namespace {

// A missing temperature gives an empty string, which is an empty CSV cell; digits of 0 picks the
// full table form, any other count the rounded readable form (the CSV calls pass 0, the text 8).
std::string shown_T(const std::optional<double>& T, const cli::Units& units, int digits) {
  if (!T) return "";
  return digits ? readable(units.temperature(*T), digits) : table_number(units.temperature(*T));
}

}  // namespace

std::string activities_csv(const std::vector<equilibrium::PointEquilibrium>& points, const equilibrium::System& system,
                           bool by_name, const cli::Units& units) {
  // The header is written even for no points, so an empty survey gives a header line alone.
  std::string csv = units.T_column() + "," + units.x_column("x") + ",a_A,a_B,mu_A,mu_B,reference_A,reference_B\n";
  for (const equilibrium::PointEquilibrium& p : points)
    csv += table_number(units.temperature(p.T)) + "," + table_number(units.composition(p.x)) + "," +
           table_number(p.a_A) + "," + table_number(p.a_B) + "," + table_number(p.mu_A) + "," + table_number(p.mu_B) +
           "," + phase_label(system, p.reference[0], by_name, units.labels) + "," +
           phase_label(system, p.reference[1], by_name, units.labels) + "\n";
  return csv;
}

std::string activities_text(const std::vector<equilibrium::PointEquilibrium>& points, const equilibrium::System& system,
                            const cli::Units& units) {
  std::string text;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const equilibrium::PointEquilibrium& p = points[k];
    // A heading starts at the first point and wherever T differs exactly from the point before, so
    // points must come grouped by temperature: T of 800, 800, 900 gives two blocks, while 800,
    // 900, 800 gives three.
    if (k == 0 || p.T != points[k - 1].T) {
      // A blank line goes between blocks, none before the first.
      if (k) text += "\n";
      text += "Activities at " + readable(units.temperature(p.T), 10) + " " + units.T_unit() + ", pure A as " +
              phase_label(system, p.reference[0], true, units.labels) + ", pure B as " +
              phase_label(system, p.reference[1], true, units.labels) + "\n";
      text += "  " + units.x_unit() + "  a_A  a_B  mu_A  mu_B (J/mol)\n";
    }
    text += "  " + readable(units.composition(p.x), 6) + "  " + readable(p.a_A, 6) + "  " + readable(p.a_B, 6) + "  " +
            readable(p.mu_A, 8) + "  " + readable(p.mu_B, 8) + "\n";
  }
  return text;
}

std::string liquidus_csv(const std::vector<AlloyMelting>& ranges, const equilibrium::System& system, bool by_name,
                         const cli::Units& units) {
  const std::string T = units.T_column();
  std::string csv = units.x_column("x") + "," + T + "_liquidus," + T + "_solidus,first_solid," +
                    units.x_column("x_first_solid") + ",solidus_invariant\n";
  // When an alloy has no first solid, the single "," leaves both first_solid and x_first_solid
  // empty, so every row keeps the header's six columns.
  for (const auto& [x, range] : ranges)
    csv += table_number(units.composition(x)) + "," + shown_T(range.liquidus, units, 0) + "," +
           shown_T(range.solidus, units, 0) + "," +
           (range.first_solid ? phase_label(system, range.first_solid, by_name, units.labels) + "," +
                                    table_number(units.composition(range.x_first_solid))
                              : ",") +
           "," + (range.solidus_invariant ? std::string(equilibrium::kind_name(*range.solidus_invariant)) : "") + "\n";
  return csv;
}

std::string liquidus_text(const std::vector<AlloyMelting>& ranges, const equilibrium::System& system,
                          const cli::Units& units) {
  std::string text;
  for (const auto& [x, range] : ranges) {
    text += units.x_unit() + " = " + readable(units.composition(x), 10) + ": ";
    // Without a liquidus nothing else is told of the alloy.
    if (!range.liquidus) {
      text += "no liquidus within the map's range (not liquid alone at its top, or liquid down to its foot)\n";
      continue;
    }
    text += "liquidus " + shown_T(range.liquidus, units, 8) + " " + units.T_unit();
    if (range.first_solid)
      text += ", first solid " + phase_label(system, range.first_solid, true, units.labels) + " of " + units.x_unit() +
              " = " + readable(units.composition(range.x_first_solid), 6);
    // The invariant's kind is shown only beside a solidus; with no solidus the liquid is said to
    // reach the foot of the map.
    if (range.solidus) {
      text += "; solidus " + shown_T(range.solidus, units, 8) + " " + units.T_unit();
      if (range.solidus_invariant) text += " (" + std::string(equilibrium::kind_name(*range.solidus_invariant)) + ")";
    } else {
      text += "; liquid remains at the foot of the map";
    }
    text += "\n";
  }
  return text;
}

}  // namespace mapcli
