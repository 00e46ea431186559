// The text of --show for a database.
#include "map/database_show.h"

#include <cmath>

#include <cctype>
#include <vector>

#include "equilibrium/sublattice_phase.h"
#include "map/map_options.h"
#include "map/map_tables.h"
#include "cli/command_line.h"
#include "cli/database_binary.h"
#include "tdb/tdb_reader.h"

namespace mapcli {

namespace {

using tdb::PhaseDescription;

std::string sublattices(const tdb::PhaseDescription& phase) {
  std::string text;
  for (std::size_t s = 0; s < phase.sites.size(); ++s) {
    text += s == 0 ? "(" : " (";
    for (std::size_t k = 0; k < phase.species[s].size(); ++k) text += (k ? "," : "") + phase.species[s][k];
    text += ")" + shortest(phase.sites[s]);
  }
  return text;
}

std::string model(const equilibrium::SublatticePhase& phase) {
  const std::string name(phase.model_name());
  if (phase.is_point()) return name + " at x = " + shortest(phase.x_min());
  return name + ", x from " + shortest(phase.x_min()) + " to " + shortest(phase.x_max());
}

std::string term_text(const tdb::PowerTerm& term, bool first) {
  const double c = term.coefficient;
  std::string text = c < 0 ? (first ? "-" : " - ") : (first ? "" : " + ");
  text += shortest(std::abs(c));
  if (term.power == 1)
    text += "·T";
  else if (term.power != 0)
    text += "·T^" + shortest(term.power);
  if (term.log_power == 1)
    text += "·ln T";
  else if (term.log_power != 0)
    text += "·(ln T)^" + std::to_string(term.log_power);
  return text;
}

std::string parameter_text(const tdb::PhaseParameter& p) {
  std::string text = std::string(tdb::quantity_keyword(p.quantity)) + "(";
  for (std::size_t s = 0; s < p.species.size(); ++s) {
    text += s ? ":" : "";
    if (p.species[s].empty()) text += "*";
    for (std::size_t k = 0; k < p.species[s].size(); ++k) text += (k ? "," : "") + p.species[s][k];
  }
  text += ";" + std::to_string(p.order) + ")\n";
  double from = p.value.lower;
  for (const tdb::TemperaturePiece& piece : p.value.pieces) {
    text += "      " + shortest(from) + " to " + shortest(piece.upper) + " K: ";
    for (std::size_t k = 0; k < piece.terms.size(); ++k) text += term_text(piece.terms[k], k == 0);
    if (piece.formula) text += (piece.terms.empty() ? "" : " + ") + piece.formula->text();
    if (piece.terms.empty() && !piece.formula) text += "0";
    text += "\n";
    from = piece.upper;
  }
  return text;
}

}  // namespace

std::string database_text(const equilibrium::BinarySelection& selection) {
  std::string text = "elements: A = " + selection.A.name + " (" + shortest(selection.A.mass) +
                     " g/mol), B = " + selection.B.name + " (" + shortest(selection.B.mass) +
                     " g/mol); x is the mole fraction of " + selection.B.name + "\n";
  text += std::to_string(selection.phases.size()) + " phases (energies J/mol of formula units, T in K)\n";
  for (const tdb::PhaseDescription& phase : selection.phases) {
    const auto energy = equilibrium::sublattice_phase(phase, selection.A.name, selection.B.name);
    text += phase.name + (phase.liquid ? ", liquid" : "") + ": " + sublattices(phase) + "\n";
    text += "  model: " + model(*energy) + "\n";
    if (phase.magnetic)
      text += "  magnetic: antiferromagnetic factor " + shortest(phase.magnetic->antiferromagnetic_factor) +
              ", structure factor " + shortest(phase.magnetic->structure_factor) + "\n";
    for (const tdb::PhaseParameter& p : phase.parameters) text += "    " + parameter_text(p);
    for (const tdb::OtherParameter& p : phase.other_parameters)
      text += "    " + p.designation + " (line " + std::to_string(p.line) + "): not part of G, ignored\n";
  }
  text += std::to_string(selection.left_out.size()) + " phases left out\n";
  for (const equilibrium::LeftOutPhase& left : selection.left_out) text += "  " + left.name + ": " + left.reason + "\n";
  return text;
}

std::vector<std::string> upper_case_list(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == ',')
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return parts;
}

equilibrium::BinarySelection read_binary(const std::string& path, std::string_view contents,
                                         const std::optional<std::string>& elements,
                                         const std::optional<std::string>& phases, const tdb::ReadOptions& read) {
  const tdb::DatabaseDescription database = cli::read_database(path, contents, read);
  for (const std::string& warning : cli::database_warnings(path, database)) kProgram.say(warning);
  if (!elements) throw cli::UsageError(path + " is a database: name the binary's two elements with --elements A,B");
  const std::vector<std::string> pair = upper_case_list(*elements);
  if (pair.size() != 2 || pair[0].empty() || pair[1].empty())
    throw cli::UsageError("--elements: \"" + *elements + "\" is not two elements A,B");
  std::optional<std::vector<std::string>> only;
  if (phases) only = upper_case_list(*phases);
  return cli::select_binary(path, database, pair[0], pair[1], only);
}

}  // namespace mapcli
