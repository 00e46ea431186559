// A thermodynamic database as plain data: the elements, the species, and each
// phase's sublattices with the parameters of its Gibbs energy, every
// temperature function already expanded into powers of T. Energies J/mol of
// formula units, temperatures K. This is the input of the phase models; it
// carries no trace of the file format it was read from.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tdb {

// c·T^power, times ln T when `times_ln_T`: a, b·T, c·T·ln T, d·T^n and ln T
// are all of this form.
struct PowerTerm {
  double coefficient = 0.0;
  int power = 0;
  bool times_ln_T = false;
};

// One expression valid from the previous piece's upper limit (or the
// function's lower limit) up to `upper`.
struct TemperaturePiece {
  double upper = 0.0;
  std::vector<PowerTerm> terms;
};

// A function of T in pieces. Below the lower limit the first piece holds,
// above the last upper limit the last piece: a map never stops at the edge of
// an assessment's range, and --show lists the ranges for the reader to judge.
struct TemperatureFunction {
  double lower = 0.0;
  std::vector<TemperaturePiece> pieces;

  const TemperaturePiece& piece_at(double T) const;
  double value(double T) const;
  double slope(double T) const;  // d/dT
};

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
  std::optional<MagneticOrdering> magnetic;
  bool liquid = false;
  // Set when the database itself leaves the phase out by default.
  bool rejected_by_default = false;
  // What the phase needs beyond the models built here ("order-disorder
  // partitioning with BCC_A2", "an ionic liquid", ...); empty when nothing.
  std::vector<std::string> unsupported;
  int line = 0;
};

struct DatabaseDescription {
  std::vector<ElementDescription> elements;
  std::vector<SpeciesDescription> species;
  std::vector<PhaseDescription> phases;

  const ElementDescription* element(const std::string& name) const;
  const SpeciesDescription* species_named(const std::string& name) const;
};

}  // namespace tdb
