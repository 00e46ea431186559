// A thermodynamic database as plain data: the elements, the species, and each
// phase's sublattices with the parameters of its Gibbs energy, every
// temperature function already expanded into powers of T (and a formula for
// what powers cannot express). Energies J/mol of formula units, temperatures
// K. This is the input of the phase models; it carries no trace of the file
// format it was read from.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tdb/formula.h"

namespace tdb {

// P in a database's expressions unless a run names another, Pa.
inline constexpr double kStandardPressure = 101325.0;

// c·T^power·(ln T)^log_power: a, b·T, c·T·ln T, d·T^n, e·T^0.5 and ln T are
// all of this form.
struct PowerTerm {
  double coefficient = 0.0;
  double power = 0.0;
  int log_power = 0;

  bool operator==(const PowerTerm&) const = default;
};

// One expression valid from the previous piece's upper limit (or the
// function's lower limit) up to `upper`: the sum of its terms and, where the
// file wrote more than powers of T, of its formula.
struct TemperaturePiece {
  double upper = 0.0;
  std::vector<PowerTerm> terms;
  std::shared_ptr<const Formula> formula;  // null: the terms alone
};

// The sum of `terms` at T, with its d/dT.
Dual sum_of_terms(const std::vector<PowerTerm>& terms, double T);

// A function of T in pieces. Below the lower limit the first piece holds,
// above the last upper limit the last piece: a map never stops at the edge of
// an assessment's range, and --show lists the ranges for the reader to judge.
struct TemperatureFunction {
  double lower = 0.0;
  std::vector<TemperaturePiece> pieces;

  const TemperaturePiece& piece_at(double T) const;
  double value(double T) const;
  double slope(double T) const;  // d/dT
  Dual at(double T) const;       // both at once
};

// a + b as one function, its pieces split where either's are, like powers
// gathered; nothing when the two together would have more than
// `max_pieces` pieces (summing them term by term is then the cheaper way).
std::optional<TemperatureFunction> merged(const TemperatureFunction& a, const TemperatureFunction& b,
                                          std::size_t max_pieces);

struct ElementDescription {
  std::string name;
  std::string reference_phase;
  double mass = 0.0;  // g/mol
};

// A species: a formula of elements with amounts, and a charge.
struct SpeciesDescription {
  std::string name;
  std::vector<std::pair<std::string, double>> formula;
  double charge = 0.0;
};

enum class PhaseQuantity {
  gibbs_energy,       // end-member energies and interactions, J/mol of formula units
  curie_temperature,  // K; negative for antiferromagnetic ordering (Néel)
  bohr_magnetons,     // mean magnetic moment per atom
  // K. The files of third-generation assessments store ln θ (LNTH), which
  // interpolates θ geometrically between end members; THETA stores θ itself.
  einstein_temperature,
  log_einstein_temperature,
  two_state_energy,  // GD: J/mol of atoms, the amorphous state above the liquid
};

// A parameter of a quantity that is not part of G (a mobility, a molar
// volume, a viscosity): read and kept for --show, never evaluated.
struct OtherParameter {
  std::string designation;  // as written, "MQ(FCC_A1&FE,FE:VA;0)"
  int line = 0;
};

// One parameter: the species it applies to on every sublattice, in the order
// the phase lists its sublattices. One species on a sublattice fixes it; two
// or more make an interaction of Redlich-Kister `order`, (y_first − y_second)^order.
// An empty list stands for any species ("wildcard").
struct PhaseParameter {
  PhaseQuantity quantity = PhaseQuantity::gibbs_energy;
  std::vector<std::vector<std::string>> species;
  int order = 0;
  TemperatureFunction value;
  int line = 0;  // where it was read, for messages
};

// The magnetic ordering of a phase. Negative Curie temperatures and moments are
// divided by the antiferromagnetic factor; the structure factor p is the share
// of the magnetic enthalpy above the Curie temperature.
struct MagneticOrdering {
  double antiferromagnetic_factor = 0.0;
  double structure_factor = 0.0;
};

struct PhaseDescription {
  std::string name;
  std::vector<double> sites;                      // per sublattice
  std::vector<std::vector<std::string>> species;  // per sublattice
  std::vector<PhaseParameter> parameters;
  std::vector<OtherParameter> other_parameters;
  std::optional<MagneticOrdering> magnetic;
  bool liquid = false;
  // Set when the database itself leaves the phase out by default.
  bool rejected_by_default = false;
  // What the phase needs beyond the models built here ("order-disorder
  // partitioning with BCC_A2", "an ionic liquid", ...); empty when nothing.
  std::vector<std::string> unsupported;
  // Facts a model may take: the type codes of the PHASE record, the phase
  // whose parameters make this one's disordered part (empty when none), the
  // ionic-liquid flag (suffix Y), and the major constituents (marked %).
  std::string type_codes;
  std::string disordered_part;
  bool ionic_liquid = false;
  std::vector<std::vector<std::string>> major_species;
  int line = 0;
};

// A note of the reader that does not stop it: a parameter it ignores, a
// function taken as zero. `line` from 1.
struct ReadWarning {
  int line = 0;
  std::string message;
};

struct DatabaseDescription {
  std::vector<ElementDescription> elements;
  std::vector<SpeciesDescription> species;
  std::vector<PhaseDescription> phases;
  std::vector<ReadWarning> warnings;

  const ElementDescription* element(const std::string& name) const;
  const SpeciesDescription* species_named(const std::string& name) const;
};

}  // namespace tdb
