#include "equilibrium/site_energy.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "equilibrium/binary_selection.h"
#include "equilibrium/magnetic_energy.h"
#include "equilibrium/sublattice_phase.h"

// Method: each term is a product of at most one factor per sublattice; its
// gradient and Hessian come from the factors' own (a pair's in closed form)
// times the product of the others. g = F/N with N linear in y gives
// ∇g = (∇F − g·∇N)/N and ∇²g = (∇²F − ∇g·∇Nᵀ − ∇N·∇gᵀ)/N. G_mag is a
// function h(Tc, β) of the two sums, its Hessian h_Tc·∇²Tc + h_β·∇²β plus the
// outer products of their gradients weighted by h's second derivatives.
// The Einstein and two-state terms are N(y)·u(q(y)): their gradient is
// N·u′·∇q + u·∇N, their Hessian N·(u″·∇q·∇qᵀ + u′·∇²q) + u′·(∇q·∇Nᵀ + ∇N·∇qᵀ).
// Special cases: a fraction at 0 has y·ln y = 0, an entropy slope of −∞ and
// curvature +∞ (the search holds such fractions out of its steps); N = 0
// (vacancies only) gives g = ±∞ or NaN, which no minimum takes. A Curie
// temperature or moment below 0 is divided by the antiferromagnetic factor,
// each by its own sign; at or below 0 after that, G_mag is 0.
// Accuracy: a few ulps of the largest term; the sums add the parameters in
// the database's order.

namespace equilibrium {

namespace {

// d^n, 0 for n < 0 (its coefficient is then 0 too).
double power(double d, int n) {
  if (n < 0) return 0.0;
  double p = 1.0;
  for (int i = 0; i < n; ++i) p *= d;
  return p;
}

// One factor's value, its derivatives in its one or two fractions, and the
// second derivatives (aa, ab, bb).
struct FactorAt {
  double f = 1.0, da = 0.0, db = 0.0, daa = 0.0, dab = 0.0, dbb = 0.0;
};

FactorAt factor_at(const SiteFactor& s, const std::vector<double>& y) {
  if (s.second < 0) return {y[std::size_t(s.first)], 1.0};
  const double a = y[std::size_t(s.first)], b = y[std::size_t(s.second)], d = a - b;
  const int n = s.order;
  const double dn = power(d, n), dn1 = n * power(d, n - 1), dn2 = n * (n - 1) * power(d, n - 2);
  return {a * b * dn,
          b * dn + a * b * dn1,
          a * dn - a * b * dn1,
          2.0 * b * dn1 + a * b * dn2,
          (1.0 + n) * dn - a * b * dn2,
          -2.0 * a * dn1 + a * b * dn2};
}

}  // namespace

double SiteSpace::atoms(const std::vector<double>& y) const {
  double N = 0.0;
  for (std::size_t k = 0; k < size(); ++k) N += atoms_of(k) * y[k];
  return N;
}

double SiteSpace::x(const std::vector<double>& y) const {
  double b = 0.0;
  for (std::size_t k = 0; k < size(); ++k) b += b_atoms_of(k) * y[k];
  return b / atoms(y);
}

std::vector<double> SiteSpace::end_member_compositions() const {
  std::vector<double> members;
  std::vector<std::size_t> pick(sites.size(), 0);
  for (;;) {
    double N = 0.0, B = 0.0;
    for (std::size_t s = 0; s < pick.size(); ++s) {
      const std::size_t k = first[s] + pick[s];
      N += atoms_of(k), B += b_atoms_of(k);
    }
    if (N > 0.0) members.push_back(B / N);
    std::size_t s = 0;
    while (s < pick.size() && ++pick[s] == count[s]) pick[s++] = 0;
    if (s == pick.size()) break;
  }
  return members;
}

SiteSpace site_space(const tdb::PhaseDescription& phase, const std::string& A, const std::string& B) {
  SiteSpace space;
  for (std::size_t s = 0; s < phase.sites.size(); ++s) {
    space.sites.push_back(phase.sites[s]);
    space.first.push_back(space.size());
    space.count.push_back(phase.species[s].size());
    for (const std::string& name : phase.species[s]) {
      if (name != A && name != B && name != kVacancy)
        throw std::invalid_argument("species " + name + " is not A, B or VA");
      space.kind.push_back(name == A ? Constituent::A : name == B ? Constituent::B : Constituent::vacancy);
      space.lattice.push_back(s);
    }
  }
  return space;
}

std::vector<SiteTerm> site_terms(const tdb::PhaseDescription& phase, const SiteSpace& space) {
  std::vector<SiteTerm> terms;
  const auto index = [&](std::size_t s, const std::string& name) {
    const auto& list = phase.species[s];
    return int(space.first[s] + std::size_t(std::find(list.begin(), list.end(), name) - list.begin()));
  };
  for (const tdb::PhaseParameter& parameter : phase.parameters) {
    SiteTerm term{parameter.value, parameter.quantity, {}};
    for (std::size_t s = 0; s < phase.sites.size(); ++s) {
      const std::vector<std::string>& named = parameter.species.at(s);
      if (named.empty()) continue;
      if (named.size() == 1) {
        if (space.count[s] > 1) term.factors.push_back({index(s, named[0]), -1, 0});
      } else if (named.size() == 2) {
        term.factors.push_back({index(s, named[0]), index(s, named[1]), parameter.order});
      } else {
        throw std::invalid_argument("an interaction of three species on one sublattice");
      }
    }
    terms.push_back(std::move(term));
  }
  return terms;
}

SiteEnergy::SiteEnergy(const SiteSpace& space, const std::vector<SiteTerm>& terms,
                       const std::optional<tdb::MagneticOrdering>& magnetic, double T)
    : space_(&space), T_(T), RT_(kDatabaseGasConstant * T), magnetic_(magnetic) {
  for (const SiteTerm& term : terms) {
    const Valued v{&term, term.value.value(T), term.value.slope(T)};
    switch (term.quantity) {
      case tdb::PhaseQuantity::gibbs_energy:
        gibbs_.push_back(v);
        break;
      case tdb::PhaseQuantity::curie_temperature:
        curie_.push_back(v);
        break;
      case tdb::PhaseQuantity::bohr_magnetons:
        moment_.push_back(v);
        break;
      case tdb::PhaseQuantity::einstein_temperature:
        einstein_.push_back(v);
        break;
      case tdb::PhaseQuantity::log_einstein_temperature:
        einstein_.push_back(v);
        log_einstein_ = true;
        break;
      case tdb::PhaseQuantity::two_state_energy:
        two_state_.push_back(v);
        break;
    }
  }
  if (curie_.empty() && moment_.empty()) magnetic_.reset();
}

std::vector<SiteEnergy::PerAtom> SiteEnergy::per_atom() const {
  std::vector<PerAtom> terms;
  if (!einstein_.empty()) terms.push_back({&einstein_, einstein_energy, log_einstein_});
  if (!two_state_.empty()) terms.push_back({&two_state_, two_state_energy, false});
  return terms;
}

void SiteEnergy::add_per_atom(const PerAtom& term, const std::vector<double>& y, bool hessian, double& F, double& F_T,
                              std::vector<double>& gF, std::vector<double>& HF) const {
  const SiteSpace& space = *space_;
  const std::size_t n = y.size();
  double q = 0.0, q_T = 0.0;
  sum(*term.terms, y, hessian, q, q_gradient_, q_hessian_, q_T);
  // u as a function of q itself: d1 = u′(q), d2 = u″(q).
  const Varying identity{q, 1.0, 0.0, q_T};
  const Varying u = term.u(T_, kDatabaseGasConstant, term.exponential ? exponential(identity) : identity);
  const double N = space.atoms(y);
  F += N * u.v;
  F_T += N * u.dT;
  for (std::size_t i = 0; i < n; ++i) {
    gF[i] += N * u.d1 * q_gradient_[i] + u.v * space.atoms_of(i);
    if (!hessian) continue;
    for (std::size_t j = 0; j < n; ++j)
      HF[i * n + j] += N * (u.d2 * q_gradient_[i] * q_gradient_[j] + u.d1 * q_hessian_[i * n + j]) +
                       u.d1 * (q_gradient_[i] * space.atoms_of(j) + space.atoms_of(i) * q_gradient_[j]);
  }
}

void SiteEnergy::sum(const std::vector<Valued>& terms, const std::vector<double>& y, bool hessian, double& value,
                     std::vector<double>& gradient, std::vector<double>& H, double& slope) const {
  const std::size_t n = y.size();
  value = 0.0, slope = 0.0;
  gradient.assign(n, 0.0);
  if (hessian) H.assign(n * n, 0.0);
  FactorAt f[16];
  for (const Valued& t : terms) {
    const std::size_t m = t.term->factors.size();
    if (m > 16) throw std::invalid_argument("a parameter on more than 16 sublattices");
    double product = 1.0;
    for (std::size_t i = 0; i < m; ++i) product *= (f[i] = factor_at(t.term->factors[i], y)).f;
    value += t.v * product;
    slope += t.v_T * product;
    for (std::size_t i = 0; i < m; ++i) {
      double others = t.v;
      for (std::size_t j = 0; j < m; ++j)
        if (j != i) others *= f[j].f;
      const SiteFactor& s = t.term->factors[i];
      const std::size_t a = std::size_t(s.first);
      gradient[a] += others * f[i].da;
      if (s.second >= 0) {
        const std::size_t b = std::size_t(s.second);
        gradient[b] += others * f[i].db;
        if (hessian) {
          H[a * n + a] += others * f[i].daa;
          H[b * n + b] += others * f[i].dbb;
          H[a * n + b] += others * f[i].dab;
          H[b * n + a] += others * f[i].dab;
        }
      }
      if (!hessian) continue;
      for (std::size_t j = 0; j < m; ++j) {
        if (j == i) continue;
        double rest = t.v;
        for (std::size_t l = 0; l < m; ++l)
          if (l != i && l != j) rest *= f[l].f;
        const SiteFactor& r = t.term->factors[j];
        const auto add = [&](int p, double dp, int q, double dq) {
          if (p >= 0 && q >= 0) H[std::size_t(p) * n + std::size_t(q)] += rest * dp * dq;
        };
        add(s.first, f[i].da, r.first, f[j].da);
        add(s.first, f[i].da, r.second, f[j].db);
        add(s.second, f[i].db, r.first, f[j].da);
        add(s.second, f[i].db, r.second, f[j].db);
      }
    }
  }
}

bool SiteEnergy::certify_convex() const {
  if (magnetic_ || !einstein_.empty() || !two_state_.empty()) return false;
  const SiteSpace& space = *space_;
  const std::size_t n = space.size();
  // Each factor's value and derivatives bounded with every fraction in [0, 1].
  const auto bound = [](const SiteFactor& s) {
    const double k = s.order;
    if (s.second < 0) return FactorAt{1.0, 1.0};
    return FactorAt{1.0, 1.0 + k, 1.0 + k, 2.0 * k + k * (k - 1.0), 1.0 + k + k * (k - 1.0), 2.0 * k + k * (k - 1.0)};
  };
  std::vector<double> B(n * n, 0.0);
  FactorAt f[16];
  for (const Valued& t : gibbs_) {
    const std::size_t m = t.term->factors.size();
    if (m > 16) return false;
    for (std::size_t i = 0; i < m; ++i) f[i] = bound(t.term->factors[i]);
    const double v = std::abs(t.v);
    for (std::size_t i = 0; i < m; ++i) {
      const SiteFactor& s = t.term->factors[i];
      if (s.second >= 0) {
        const std::size_t a = std::size_t(s.first), b = std::size_t(s.second);
        B[a * n + a] += v * f[i].daa, B[b * n + b] += v * f[i].dbb;
        B[a * n + b] += v * f[i].dab, B[b * n + a] += v * f[i].dab;
      }
      for (std::size_t j = 0; j < m; ++j) {
        if (j == i) continue;
        const SiteFactor& r = t.term->factors[j];
        for (const auto& [p, dp] : {std::pair{s.first, f[i].da}, std::pair{s.second, f[i].db}})
          for (const auto& [q, dq] : {std::pair{r.first, f[j].da}, std::pair{r.second, f[j].db}})
            if (p >= 0 && q >= 0) B[std::size_t(p) * n + std::size_t(q)] += v * dp * dq;
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t s = space.lattice[i];
    if (space.count[s] < 2) continue;
    double row = 0.0;
    for (std::size_t j = 0; j < n; ++j)
      if (space.count[space.lattice[j]] > 1) row += B[i * n + j];
    if (!(RT_ * space.sites[s] > row)) return false;
  }
  return true;
}

double SiteEnergy::g(const std::vector<double>& y) const {
  const SiteSpace& space = *space_;
  const auto value = [&](const std::vector<Valued>& terms) {
    double sum = 0.0;
    for (const Valued& t : terms) {
      double product = t.v;
      for (const SiteFactor& f : t.term->factors) product *= factor_at(f, y).f;
      sum += product;
    }
    return sum;
  };
  double F = value(gibbs_);
  for (std::size_t k = 0; k < space.size(); ++k)
    if (y[k] > 0.0) F += RT_ * space.sites[space.lattice[k]] * y[k] * std::log(y[k]);
  if (magnetic_) {
    double tc = value(curie_), beta = value(moment_);
    if (tc < 0.0) tc /= magnetic_->antiferromagnetic_factor;
    if (beta < 0.0) beta /= magnetic_->antiferromagnetic_factor;
    if (tc > 0.0 && beta > 0.0) F += RT_ * std::log1p(beta) * magnetic_function(T_ / tc, magnetic_->structure_factor).g;
  }
  const double N = space.atoms(y);
  for (const PerAtom& term : per_atom()) {
    const double q = value(*term.terms);
    F += N * term.u(T_, kDatabaseGasConstant, {term.exponential ? std::exp(q) : q}).v;
  }
  return F / N;
}

void SiteEnergy::at(const std::vector<double>& y, bool hessian, SiteEnergyAt& out) const {
  const SiteSpace& space = *space_;
  const std::size_t n = space.size();
  double F = 0.0, F_T = 0.0;
  sum(gibbs_, y, hessian, F, out.gradient, out.hessian, F_T);
  std::vector<double>& gF = out.gradient;
  std::vector<double>& HF = out.hessian;
  for (std::size_t k = 0; k < n; ++k) {
    const double a = space.sites[space.lattice[k]];
    if (y[k] > 0.0) {
      const double ln = std::log(y[k]);
      F += RT_ * a * y[k] * ln;
      F_T += kDatabaseGasConstant * a * y[k] * ln;
      gF[k] += RT_ * a * (ln + 1.0);
      if (hessian) HF[k * n + k] += RT_ * a / y[k];
    } else {
      gF[k] = -INFINITY;
      if (hessian) HF[k * n + k] = INFINITY;
    }
  }
  if (magnetic_) {
    double tc = 0.0, tc_T = 0.0, beta = 0.0, beta_T = 0.0;
    sum(curie_, y, hessian, tc, tc_gradient_, tc_hessian_, tc_T);
    sum(moment_, y, hessian, beta, beta_gradient_, beta_hessian_, beta_T);
    const double tc_f = tc < 0.0 ? 1.0 / magnetic_->antiferromagnetic_factor : 1.0;
    const double beta_f = beta < 0.0 ? 1.0 / magnetic_->antiferromagnetic_factor : 1.0;
    tc *= tc_f, tc_T *= tc_f, beta *= beta_f, beta_T *= beta_f;
    if (tc > 0.0 && beta > 0.0) {
      const double tau = T_ / tc;
      const MagneticFunction m = magnetic_function(tau, magnetic_->structure_factor);
      const double B = std::log1p(beta);
      const double h = RT_ * B * m.g;
      const double h_b = RT_ * m.g / (1.0 + beta) * beta_f;
      const double h_bb = -RT_ * m.g / ((1.0 + beta) * (1.0 + beta)) * beta_f * beta_f;
      const double dtau = -tau / tc;  // ∂τ/∂Tc
      const double h_c = RT_ * B * m.dg * dtau * tc_f;
      const double h_cc = RT_ * B * (m.d2g * dtau * dtau + m.dg * 2.0 * tau / (tc * tc)) * tc_f * tc_f;
      const double h_cb = RT_ * m.dg * dtau / (1.0 + beta) * tc_f * beta_f;
      F += h;
      F_T += kDatabaseGasConstant * B * m.g + RT_ * B * m.dg / tc + RT_ * B * m.dg * dtau * tc_T +
             RT_ * m.g / (1.0 + beta) * beta_T;
      for (std::size_t i = 0; i < n; ++i) {
        gF[i] += h_c * tc_gradient_[i] + h_b * beta_gradient_[i];
        if (!hessian) continue;
        for (std::size_t j = 0; j < n; ++j)
          HF[i * n + j] += h_c * tc_hessian_[i * n + j] + h_b * beta_hessian_[i * n + j] +
                           h_cc * tc_gradient_[i] * tc_gradient_[j] + h_bb * beta_gradient_[i] * beta_gradient_[j] +
                           h_cb * (tc_gradient_[i] * beta_gradient_[j] + beta_gradient_[i] * tc_gradient_[j]);
      }
    }
  }
  for (const PerAtom& term : per_atom()) add_per_atom(term, y, hessian, F, F_T, gF, HF);
  const double N = space.atoms(y);
  out.g = F / N;
  out.g_T = F_T / N;
  for (std::size_t k = 0; k < n; ++k) gF[k] = (gF[k] - out.g * space.atoms_of(k)) / N;
  if (hessian)
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        HF[i * n + j] = (HF[i * n + j] - gF[i] * space.atoms_of(j) - space.atoms_of(i) * gF[j]) / N;
}

}  // namespace equilibrium
