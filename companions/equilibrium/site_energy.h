// The energy of a database phase of a binary A-B as a function of all its
// site fractions, on any number of sublattices, each holding any of A, B and
// vacancies:
//
//   per formula unit  F(y) = Σ_t v_t(T)·Π_s f_ts(y_s) + R·T·Σ_s a_s·Σ_k y_sk·ln y_sk + G_mag,
//   per mole of atoms g(y) = F(y)/N(y),  N(y) = Σ_s a_s·(1 − y_s,VA),
//   x(y) = Σ_s a_s·y_s,B / N(y),
//
// f_ts the parameter's factor on sublattice s: y_k for one species k, 1 for a
// wildcard, y_i·y_j·(y_i − y_j)^n for an interaction i,j of order n (a
// reciprocal interaction is the product of such factors). G_mag per formula
// unit is magnetic_energy.h's, with the Curie temperature and the moment
// sums of the same products; the Einstein and two-state terms per formula
// unit are N(y) times third_generation_energy.h's per atom, with θ (or ln θ)
// and G_d the sums of the same products. A vacancy is not a component: it counts neither
// in N nor in x.
//
// Units: T in K, energies J/mol, a_s sites per formula unit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "equilibrium/third_generation_energy.h"
#include "tdb/database_description.h"

namespace equilibrium {

enum class Constituent { A, B, vacancy };

// Where each sublattice's fractions sit in the vector y of all site
// fractions: sublattice s holds y[first[s]] to y[first[s] + count[s] − 1].
struct SiteSpace {
  std::vector<double> sites;         // a_s
  std::vector<std::size_t> first;    // per sublattice
  std::vector<std::size_t> count;    // per sublattice
  std::vector<Constituent> kind;     // per fraction
  std::vector<std::size_t> lattice;  // per fraction: its sublattice
  std::size_t size() const { return kind.size(); }

  // The atoms a fraction stands for per formula unit (its sites, 0 for a
  // vacancy) and the B atoms.
  double atoms_of(std::size_t k) const { return kind[k] == Constituent::vacancy ? 0.0 : sites[lattice[k]]; }
  double b_atoms_of(std::size_t k) const { return kind[k] == Constituent::B ? sites[lattice[k]] : 0.0; }
  double atoms(const std::vector<double>& y) const;
  double x(const std::vector<double>& y) const;
  // The x of every end member that holds atoms: the range's ends are the
  // least and the greatest (x is a ratio of linear forms in y, whose
  // extremes over a product of simplices lie at its vertices).
  std::vector<double> end_member_compositions() const;
};

// `phase` as select_binary cut it down (species A, B or VA), for elements A
// and B.
SiteSpace site_space(const tdb::PhaseDescription& phase, const std::string& A, const std::string& B);

// One parameter's product of factors. A factor with second < 0 is y[first]
// (first < 0: a wildcard, 1); otherwise y[first]·y[second]·(y[first] −
// y[second])^order.
struct SiteFactor {
  int first = -1, second = -1;
  int order = 0;
};
struct SiteTerm {
  tdb::TemperatureFunction value;
  tdb::PhaseQuantity quantity = tdb::PhaseQuantity::gibbs_energy;
  std::vector<SiteFactor> factors;  // those other than 1
};

// The terms of `phase`'s parameters that apply to it.
std::vector<SiteTerm> site_terms(const tdb::PhaseDescription& phase, const SiteSpace& space);

// g, its gradient and Hessian in y (row-major, n × n), and ∂g/∂T, at one
// point; the Hessian only where asked for.
struct SiteEnergyAt {
  double g = 0.0, g_T = 0.0;
  std::vector<double> gradient, hessian;
};

// The energy at one temperature: the terms' values formed once.
class SiteEnergy {
 public:
  SiteEnergy(const SiteSpace& space, const std::vector<SiteTerm>& terms,
             const std::optional<tdb::MagneticOrdering>& magnetic, double T);

  const SiteSpace& space() const { return *space_; }
  double RT() const { return RT_; }
  // g(y) alone, for the search's samples.
  double g(const std::vector<double>& y) const;
  void at(const std::vector<double>& y, bool hessian, SiteEnergyAt& out) const;
  // Whether F per formula unit is certainly convex over every mixing
  // sublattice's fractions: the least curvature of the entropy, R·T·a_s,
  // above Gershgorin's bound on the parameters' Hessian over the unit cube.
  // Never where the phase orders magnetically or has an Einstein or
  // two-state term.
  bool certify_convex() const;

 private:
  struct Valued {
    const SiteTerm* term;
    double v, v_T;
  };
  // Σ v·Π f with gradient and Hessian (where `hessian`), and Σ v_T·Π f.
  void sum(const std::vector<Valued>& terms, const std::vector<double>& y, bool hessian, double& value,
           std::vector<double>& gradient, std::vector<double>& H, double& slope) const;

  // One of third_generation_energy.h's terms per atom, of the sum q of
  // `terms` (of exp q where `exponential`).
  struct PerAtom {
    const std::vector<Valued>* terms;
    Varying (*u)(double T, double R, const Varying& q);
    bool exponential;
  };
  std::vector<PerAtom> per_atom() const;
  // N(y)·u(q(y)) added to F, its gradient, Hessian (where `hessian`) and
  // T-derivative.
  void add_per_atom(const PerAtom& term, const std::vector<double>& y, bool hessian, double& F, double& F_T,
                    std::vector<double>& gF, std::vector<double>& HF) const;

  const SiteSpace* space_;
  double T_ = 0.0, RT_ = 0.0;
  std::vector<Valued> gibbs_, curie_, moment_, einstein_, two_state_;
  std::optional<tdb::MagneticOrdering> magnetic_;
  bool log_einstein_ = false;  // einstein_ sums ln θ
  // Work space of sum(): not to be shared between threads.
  mutable std::vector<double> tc_gradient_, tc_hessian_, beta_gradient_, beta_hessian_, q_gradient_, q_hessian_;
};

}  // namespace equilibrium
