// Choosing and cutting down the phases of a binary.
#include "equilibrium/binary_selection.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace equilibrium {

namespace {

// The element a species stands for in the binary: "A", "B" or VA; empty when
// the species holds other elements (it then has fraction 0). Throws the
// feature a species needs when the models here cannot take it.
class Unsupported : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string element_of(const tdb::DatabaseDescription& db, const std::string& species, const std::string& A,
                       const std::string& B) {
  if (species == A || species == B || species == kVacancy) return species;
  if (db.element(species) != nullptr) return "";
  const tdb::SpeciesDescription* s = db.species_named(species);
  if (s == nullptr) return "";
  const bool within = std::all_of(s->formula.begin(), s->formula.end(), [&](const auto& part) {
    return part.first == A || part.first == B || part.first == kVacancy;
  });
  if (!within) return "";
  if (s->charge != 0.0) throw Unsupported{"the charged species " + species};
  if (s->formula.size() != 1 || s->formula.front().second != 1.0) throw Unsupported{"the associate species " + species};
  return s->formula.front().first;
}

bool is_atom(const std::string& name) { return name != kVacancy; }

// The phase cut down to the binary, or the reason it cannot be.
tdb::PhaseDescription cut_down(const tdb::DatabaseDescription& db, const tdb::PhaseDescription& phase,
                               const std::string& A, const std::string& B) {
  tdb::PhaseDescription cut = phase;
  cut.parameters.clear();
  bool atoms = false, has_A = false, has_B = false, vacancies_mix = false;
  for (std::size_t s = 0; s < phase.species.size(); ++s) {
    std::vector<std::string> kept;
    for (const std::string& name : phase.species[s]) {
      const std::string element = element_of(db, name, A, B);
      if (!element.empty() && std::find(kept.begin(), kept.end(), element) == kept.end()) kept.push_back(element);
    }
    if (kept.empty()) throw Unsupported{"other elements only (sublattice " + std::to_string(s + 1) + ")"};
    if (std::any_of(kept.begin(), kept.end(), is_atom)) atoms = true;
    has_A = has_A || std::find(kept.begin(), kept.end(), A) != kept.end();
    has_B = has_B || std::find(kept.begin(), kept.end(), B) != kept.end();
    vacancies_mix = vacancies_mix || (kept.size() > 1 && std::find(kept.begin(), kept.end(), kVacancy) != kept.end());
    cut.species[s] = kept;
  }
  if (!atoms) throw Unsupported{"no atoms, vacancies only"};
  // Such a phase is a point in x whose energy is still a minimum over its
  // fractions: neither a compound nor a phase with a range.
  if (vacancies_mix && !(has_A && has_B)) throw Unsupported{"vacancies mixing with one element alone"};

  for (const tdb::PhaseParameter& parameter : phase.parameters) {
    tdb::PhaseParameter p = parameter;
    bool applies = true;
    int interactions = 0;
    for (std::vector<std::string>& list : p.species) {
      for (std::string& name : list) {
        name = element_of(db, name, A, B);
        applies = applies && !name.empty();
      }
      if (list.size() > 1) ++interactions;
    }
    if (!applies) continue;
    const std::string where = " (line " + std::to_string(p.line) + ")";
    if (std::any_of(p.species.begin(), p.species.end(), [](const auto& list) { return list.size() > 2; }))
      throw Unsupported{"an interaction of three species on one sublattice" + where};
    if (interactions > 1 && p.order > 0)
      throw Unsupported{"a reciprocal interaction of order " + std::to_string(p.order) + where};
    cut.parameters.push_back(std::move(p));
  }

  // Every end member needs its energy: a missing one would be taken as 0.
  std::vector<std::vector<std::string>> members{{}};
  for (const std::vector<std::string>& list : cut.species) {
    std::vector<std::vector<std::string>> longer;
    for (const auto& member : members)
      for (const std::string& name : list) {
        longer.push_back(member);
        longer.back().push_back(name);
      }
    members = std::move(longer);
  }
  for (const auto& member : members) {
    const bool given = std::any_of(cut.parameters.begin(), cut.parameters.end(), [&](const tdb::PhaseParameter& p) {
      if (p.quantity != tdb::PhaseQuantity::gibbs_energy) return false;
      for (std::size_t s = 0; s < member.size(); ++s)
        if (p.species[s].size() != 1 || p.species[s].front() != member[s]) return false;
      return true;
    });
    if (!given) {
      std::string written;
      for (const std::string& name : member) written += (written.empty() ? "" : ":") + name;
      throw Unsupported{"no Gibbs energy for its end member " + written};
    }
  }
  return cut;
}

}  // namespace

BinarySelection select_binary(const tdb::DatabaseDescription& database, const std::string& A, const std::string& B,
                              const std::optional<std::vector<std::string>>& only) {
  BinarySelection selection;
  for (const std::string& name : {A, B}) {
    const tdb::ElementDescription* e = database.element(name);
    if (e == nullptr || !is_atom(name) || name == "/-")
      throw SelectionError("element " + name + " is not in the database");
  }
  if (A == B) throw SelectionError("the two elements must differ, but both are " + A);
  selection.A = *database.element(A);
  selection.B = *database.element(B);
  if (only)
    for (const std::string& name : *only)
      if (std::none_of(database.phases.begin(), database.phases.end(),
                       [&](const tdb::PhaseDescription& p) { return p.name == name; }))
        throw SelectionError("phase " + name + " is not in the database");

  for (const tdb::PhaseDescription& phase : database.phases) {
    const auto leave_out = [&](const std::string& reason) {
      selection.left_out.push_back({phase.name, reason, reason.starts_with("needs ")});
    };
    if (only && std::find(only->begin(), only->end(), phase.name) == only->end()) {
      leave_out("not among the phases asked for");
      continue;
    }
    if (phase.rejected_by_default) {
      leave_out("rejected by the database's default commands");
      continue;
    }
    // A phase of other elements is left out for that alone; one that needs
    // what is not modelled names the features the database gave it first.
    std::string features;
    for (const std::string& f : phase.unsupported) features += (features.empty() ? "" : ", ") + f;
    try {
      tdb::PhaseDescription cut = cut_down(database, phase, A, B);
      if (features.empty())
        selection.phases.push_back(std::move(cut));
      else
        leave_out("needs " + features + ", which is not modelled");
    } catch (const Unsupported& unsupported) {
      const std::string feature = unsupported.what();
      if (feature.starts_with("other elements") || feature.starts_with("no atoms"))
        leave_out(feature);
      else if (features.empty() && feature.starts_with("no Gibbs energy"))
        leave_out("has " + feature);
      else
        leave_out("needs " + (features.empty() ? feature : features) + ", which is not modelled");
    }
  }
  return selection;
}

std::vector<LeftOutPhase> missing_models(const BinarySelection& selection) {
  std::vector<LeftOutPhase> missing;
  for (const LeftOutPhase& phase : selection.left_out)
    if (phase.model_missing) missing.push_back(phase);
  return missing;
}

}  // namespace equilibrium
