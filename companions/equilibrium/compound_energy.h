// The Gibbs energy of one phase of a binary A-B from its sublattices and
// parameters, per mole of atoms, as a function of x, the mole fraction of B:
//
//   per formula unit  G = Σ Π y·G(end member) + R·T·Σ a_s·[y ln y + (1−y) ln(1−y)]
//                         + Σ y_A·y_B·Σ_k L_k·(y_A − y_B)^k + G_mag,
//
// y the fraction of B on a sublattice of a_s sites, then divided by the atoms
// per formula unit (vacancies are no atoms). Three kinds follow:
//   - a compound: every sublattice holds one element, a point in x;
//   - a solution: one sublattice mixes, its y fixed by x;
//   - two sublattices mix (Laves, anti-site): at each x, G is the minimum over
//     the site fractions on the line a1·y1 + a2·y2 = const, found globally.
// R = 8.31451 J/(mol·K), the gas constant of assessed databases.
#pragma once

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "equilibrium/magnetic_energy.h"
#include "tdb/database_description.h"

namespace equilibrium {

inline constexpr double kDatabaseGasConstant = 8.31451;

enum class PhaseKind { compound, solution, two_sublattice_mixing };

// Per mole of atoms. A compound has no slope or curvature in x: those are 0.
struct EnergyAtX {
  double G = 0.0;
  double dG_dx = 0.0;
  double d2G_dx2 = 0.0;
  double dG_dT = 0.0;
  std::array<double, 2> site_fractions{};  // of B, on the mixing sublattices
};

class CompoundEnergy {
 public:
  // `phase` as select_binary cut it down: species A, B or VA only.
  CompoundEnergy(const tdb::PhaseDescription& phase, const std::string& A, const std::string& B);

  const std::string& name() const { return name_; }
  bool liquid() const { return liquid_; }
  PhaseKind kind() const { return kind_; }
  double x_min() const { return x_min_; }  // equal to x_max for a compound
  double x_max() const { return x_max_; }
  // The compositions at which every sublattice holds one element, inside
  // [x_min, x_max]: where an ordered phase's G bends most sharply.
  std::vector<double> ordered_compositions() const;

  // Everything that does not depend on x, formed once per temperature. Not
  // to be shared between threads (it keeps the last point asked).
  class AtTemperature {
   public:
    // `one_minus_x` is 1 − x formed without cancellation near x = 1. Outside
    // [x_min, x_max] G is +∞.
    EnergyAtX at(double x, double one_minus_x) const;
    // at(x, one_minus_x).G, without the derivatives where they cost extra.
    double G(double x, double one_minus_x) const;
    // The same where the logarithms of x and 1 − x are known already, as
    // they are for the envelope's samples.
    double G(double x, double one_minus_x, double ln_x, double ln_one_minus_x) const;

   private:
    friend class CompoundEnergy;
    struct Polynomial2 {  // Σ c[i][j]·y1^i·y2^j
      std::vector<std::vector<double>> c;
      double value(double y1, double y2) const;
      // value, ∂1, ∂2, ∂11, ∂12, ∂22
      std::array<double, 6> with_derivatives(double y1, double y2) const;
    };
    EnergyAtX solution(double y, double c) const;
    Varying magnetic(double y) const;
    // The global minimum over the site fractions on the line of one x.
    struct LineMinimum {
      double y1 = 0.0, c1 = 0.0, y2 = 0.0, c2 = 0.0;  // fractions of B and of A on each sublattice
      bool free = false;     // the line is more than one point
      bool outside = false;  // x is outside the phase's range
    };
    const LineMinimum& minimum_on_line(double x, double one_minus_x) const;
    LineMinimum search_line(double x, double one_minus_x) const;
    EnergyAtX two_sublattices(const LineMinimum& q) const;

    const CompoundEnergy* phase_ = nullptr;
    double T_ = 0.0, RT_ = 0.0;
    Polynomial2 G_, G_T_;
    // G_ on a line y2 = α − k·y1, with k = a1/a2: along_[n][e] multiplies y1^n·α^e.
    std::vector<std::vector<double>> along_;
    Polynomial2 curie_, curie_T_, moment_, moment_T_;
    bool magnetic_ = false;
    // Whether G along every line of constant x is convex at this
    // temperature, whatever x: one minimum on each line, found by any method.
    bool convex_along_lines_ = false;
    // The last point asked and its energy: the solvers ask G, G′ and G″ at
    // one point in turn, and a phase with two mixing sublattices would
    // otherwise minimise over its site fractions for each.
    mutable double last_x_ = -1.0, last_one_minus_x_ = -1.0;
    mutable EnergyAtX last_;
    // The last minimum over the site fractions: the envelope asks G alone,
    // and the solvers may then ask G′ at the same point.
    mutable double minimum_x_ = -1.0, minimum_one_minus_x_ = -1.0;
    mutable LineMinimum minimum_;
    // Where the last minimisation over the site fractions found a root, in
    // the variable that walks the line (compound_energy.cpp): the start for
    // the next.
    mutable double last_root_ = std::numeric_limits<double>::quiet_NaN();
  };
  AtTemperature at_temperature(double T) const;

 private:
  struct Term {
    tdb::TemperatureFunction value;
    tdb::PhaseQuantity quantity;
    std::array<std::vector<double>, 2> factor;  // polynomials in y1 and y2
  };

  std::string name_;
  bool liquid_ = false;
  PhaseKind kind_ = PhaseKind::compound;
  double atoms_ = 0.0;                 // per formula unit
  double fixed_A_ = 0.0, fixed_B_ = 0.0;  // sites held by A alone, by B alone
  std::array<double, 2> mixing_sites_{};
  double x_min_ = 0.0, x_max_ = 0.0;
  std::vector<Term> terms_;
  std::optional<tdb::MagneticOrdering> magnetic_;
};

}  // namespace equilibrium
