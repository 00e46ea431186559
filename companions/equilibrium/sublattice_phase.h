// What the database models share: a phase of a binary A-B from its
// sublattices and parameters, per mole of atoms, as a function of x, the mole
// fraction of B:
//
//   per formula unit  G = Σ Π y·G(end member) + R·T·Σ a_s·[y ln y + (1−y) ln(1−y)]
//                         + Σ y_A·y_B·Σ_k L_k·(y_A − y_B)^k + G_mag,
//
// y the fraction of B on a sublattice of a_s sites, then divided by the atoms
// per formula unit (vacancies are no atoms). How many sublattices mix makes
// the model: none, a compound (compound_phase.h); one, a solution
// (solution_phase.h); two, G the least over their site fractions
// (two_sublattice_phase.h); vacancies mixing with atoms, more sublattices or
// magnetism beside two mixing ones, G the least over all site fractions
// (many_sublattice_phase.h). sublattice_phase() builds the right one.
// R = 8.31451 J/(mol·K), the gas constant of assessed databases.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "equilibrium/magnetic_energy.h"
#include "equilibrium/phase_model.h"
#include "equilibrium/polynomial.h"
#include "equilibrium/third_generation_energy.h"
#include "tdb/database_description.h"

namespace equilibrium {

inline constexpr double kDatabaseGasConstant = 8.31451;

// Per mole of atoms. A compound has no slope or curvature in x: those are 0.
struct EnergyAtX {
  double G = 0.0;
  double dG_dx = 0.0;
  double d2G_dx2 = 0.0;
  double dG_dT = 0.0;
  std::array<double, 2> site_fractions{};  // of B, on the mixing sublattices
};

// How a phase's sites are taken: its atoms per formula unit, the sites held
// by A alone and by B alone, and those of its mixing sublattices (at most
// two), each sublattice's index among the mixing ones (−1 for a fixed one).
struct SublatticeLayout {
  double atoms = 0.0;
  double fixed_A = 0.0, fixed_B = 0.0;
  std::array<double, 2> mixing_sites{};
  int mixing = 0;
  std::vector<int> variable;
};

// Throws std::invalid_argument for mixing on more than two sublattices.
SublatticeLayout sublattice_layout(const tdb::PhaseDescription& phase, const std::string& A);

// The parameters summed at one temperature: polynomials in the fractions of
// B on the mixing sublattices, each with its T-derivative.
struct SublatticeSums {
  double T = 0.0, RT = 0.0;
  Polynomial2 G, G_T, curie, curie_T, moment, moment_T;
  // Set where the phase orders magnetically and has parameters for it.
  const tdb::MagneticOrdering* ordering = nullptr;
  // θ or ln θ (einstein) and G_d, where the phase has parameters for them;
  // atoms per formula unit, which their per-atom terms are multiplied by.
  Polynomial2 einstein, einstein_T, two_state, two_state_T;
  EinsteinForm einstein_form = EinsteinForm::none;
  bool has_two_state = false;
  double atoms = 0.0;

  // G_mag per formula unit at the fraction y of B on the one mixing
  // sublattice (any y for a compound).
  Varying magnetic(double y) const { return ordering ? ordered(y) : Varying{}; }
  // G_mag and third_generation_energy.h's terms, all that G holds beside the
  // parameters' polynomial and the entropy, per formula unit.
  Varying beyond_polynomial(double y) const;

 private:
  Varying ordered(double y) const;
};

class SublatticePhase : public PhaseModel {
 public:
  // The phase at one temperature with its derivatives and site fractions.
  // Not to be shared between threads (a model may keep the last point asked).
  class Energy {
   public:
    virtual ~Energy() = default;
    // `one_minus_x` is 1 − x formed without cancellation near x = 1. Outside
    // [x_min, x_max] G is +∞.
    virtual EnergyAtX at(double x, double one_minus_x) const = 0;
    // at(x, one_minus_x).G, without the derivatives where they cost extra.
    virtual double G(double x, double one_minus_x) const = 0;
    // The same where the logarithms of x and 1 − x are known already, as
    // they are for the envelope's samples.
    virtual double G(double x, double one_minus_x, double ln_x, double ln_one_minus_x) const = 0;
  };
  virtual std::unique_ptr<const Energy> energy_at(double T) const = 0;
  // The model in words, without its range, for a listing of the database.
  virtual std::string_view model_name() const = 0;

  const std::string& name() const override { return name_; }
  bool liquid() const override { return liquid_; }
  double gas_constant() const override { return kDatabaseGasConstant; }
  CompositionRange range() const override { return {x_min_, x_max_}; }
  bool keeps_minor_fraction() const override { return false; }
  double x_min() const { return x_min_; }  // equal to x_max for a compound
  double x_max() const { return x_max_; }
  // The compositions at which every sublattice holds one element, inside
  // [x_min, x_max]: where an ordered phase's G bends most sharply.
  std::vector<double> ordered_compositions() const;

 protected:
  // `phase` as select_binary cut it down: species A, B or VA only.
  SublatticePhase(const tdb::PhaseDescription& phase, SublatticeLayout layout, const std::string& A,
                  const std::string& B);
  // For a model that keeps its own terms: the name, the kind, the magnetic
  // ordering and the range [first, second] only.
  SublatticePhase(const tdb::PhaseDescription& phase, std::pair<double, double> range);
  SublatticeSums sums_at(double T) const;
  const SublatticeLayout& layout() const { return layout_; }

 private:
  struct Term {
    tdb::TemperatureFunction value;
    tdb::PhaseQuantity quantity;
    std::array<std::vector<double>, 2> factor;  // polynomials in y1 and y2
  };

  std::string name_;
  bool liquid_ = false;
  SublatticeLayout layout_;
  double x_min_ = 0.0, x_max_ = 0.0;
  std::vector<Term> terms_;
  std::optional<tdb::MagneticOrdering> magnetic_;
  EinsteinForm einstein_form_ = EinsteinForm::none;
};

// `points` (compositions where a phase bends sharply) inside (0, 1), with
// half decades about each from 1e-3 to 1e-10: a tangent from a grid point a
// thousandth away need not converge there.
std::vector<double> bends_about(std::vector<double> points);

// The model of `phase` (as select_binary cut it down) for the elements A and
// B. Throws std::invalid_argument for a phase no model takes.
std::shared_ptr<const SublatticePhase> sublattice_phase(const tdb::PhaseDescription& phase, const std::string& A,
                                                        const std::string& B);

}  // namespace equilibrium
