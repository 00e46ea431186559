#include "equilibrium/sublattice_phase.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

#include "equilibrium/binary_selection.h"

// Method: each parameter becomes a product of one polynomial per mixing
// sublattice, and the products are summed per temperature into polynomials
// in the fractions of B (Polynomial2), one for G, the Curie temperature and
// the moment, each with its T-derivative.
// Special cases: a parameter for the element a fixed sublattice does not hold
// never applies; a phase without magnetic parameters has no G_mag even where
// its record names an ordering.
// Accuracy: the sums add the parameters' products in the database's order;
// parameters with the same factor are summed once, coefficient by coefficient.

namespace equilibrium {

namespace {

// Merging parameters whose ranges split each other this finely would cost
// more than it saves.
constexpr std::size_t kMaxMergedPieces = 32;

}  // namespace

SublatticeLayout sublattice_layout(const tdb::PhaseDescription& phase, const std::string& A) {
  SublatticeLayout layout;
  layout.variable.assign(phase.sites.size(), -1);
  for (std::size_t s = 0; s < phase.sites.size(); ++s) {
    const std::vector<std::string>& list = phase.species.at(s);
    if (list.size() == 1 && list.front() == kVacancy) continue;
    layout.atoms += phase.sites[s];
    if (list.size() == 2) {
      if (layout.mixing == 2) throw std::invalid_argument(phase.name + ": mixing on more than two sublattices");
      layout.mixing_sites[std::size_t(layout.mixing)] = phase.sites[s];
      layout.variable[s] = layout.mixing++;
    } else if (list.front() == A) {
      layout.fixed_A += phase.sites[s];
    } else {
      layout.fixed_B += phase.sites[s];
    }
  }
  return layout;
}

// A fixed species A gives 1 − y, B gives y, an interaction A,B of order k
// gives y·(1−y)·(±(1 − 2y))^k, the sign that of (y_first − y_second); a
// wildcard gives 1.
SublatticePhase::SublatticePhase(const tdb::PhaseDescription& phase, SublatticeLayout layout, const std::string& A,
                                 const std::string& B)
    : name_(phase.name),
      liquid_(phase.liquid),
      layout_(std::move(layout)),
      magnetic_(phase.magnetic),
      einstein_form_(equilibrium::einstein_form(phase)) {
  x_min_ = layout_.fixed_B / layout_.atoms;
  x_max_ = (layout_.fixed_B + layout_.mixing_sites[0] + layout_.mixing_sites[1]) / layout_.atoms;
  const std::vector<int>& variable = layout_.variable;
  for (const tdb::PhaseParameter& parameter : phase.parameters) {
    Term term{parameter.value, parameter.quantity, {Polynomial{1.0}, Polynomial{1.0}}};
    bool applies = true;
    for (std::size_t s = 0; s < phase.sites.size(); ++s) {
      const std::vector<std::string>& named = parameter.species.at(s);
      if (variable[s] < 0) {
        applies = applies && (named.empty() || named == phase.species[s]);
        continue;
      }
      Polynomial& factor = term.factor[std::size_t(variable[s])];
      if (named.size() == 1) {
        factor = named.front() == B ? Polynomial{0.0, 1.0} : Polynomial{1.0, -1.0};
      } else if (named.size() == 2) {
        factor = {0.0, 1.0, -1.0};
        const double sign = named.front() == A ? 1.0 : -1.0;
        for (int k = 0; k < parameter.order; ++k) factor = times(factor, {sign, -2.0 * sign});
      }
    }
    if (!applies) continue;
    // Parameters of one quantity with one factor are one term: a phase of
    // many parameters on few constituents costs few evaluations per T.
    const auto same = std::find_if(terms_.begin(), terms_.end(), [&](const Term& t) {
      return t.quantity == term.quantity && t.factor == term.factor;
    });
    std::optional<tdb::TemperatureFunction> sum;
    if (same != terms_.end()) sum = tdb::merged(same->value, term.value, kMaxMergedPieces);
    if (sum)
      same->value = std::move(*sum);
    else
      terms_.push_back(std::move(term));
  }
}

SublatticePhase::SublatticePhase(const tdb::PhaseDescription& phase, std::pair<double, double> range)
    : name_(phase.name),
      liquid_(phase.liquid),
      x_min_(range.first),
      x_max_(range.second),
      magnetic_(phase.magnetic),
      einstein_form_(equilibrium::einstein_form(phase)) {}

std::vector<double> bends_about(std::vector<double> points) {
  std::vector<double> grid;
  for (double x : points) {
    if (!(x > 0.0 && x < 1.0)) continue;
    grid.push_back(x);
    for (int half = 6; half <= 20; ++half)
      for (double side : {-1.0, 1.0})
        if (const double near = x + side * std::pow(10.0, -half / 2.0); near > 0.0 && near < 1.0) grid.push_back(near);
  }
  return grid;
}

std::vector<double> SublatticePhase::ordered_compositions() const {
  std::vector<double> points;
  for (double first : {0.0, layout_.mixing_sites[0]})
    for (double second : {0.0, layout_.mixing_sites[1]})
      points.push_back((layout_.fixed_B + first + second) / layout_.atoms);
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

SublatticeSums SublatticePhase::sums_at(double T) const {
  SublatticeSums at;
  at.T = T;
  at.RT = kDatabaseGasConstant * T;
  const auto add = [](Polynomial2& sum, const Term& term, double coefficient) {
    const Polynomial& p = term.factor[0];
    const Polynomial& q = term.factor[1];
    if (sum.c.size() < p.size()) sum.c.resize(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (sum.c[i].size() < q.size()) sum.c[i].resize(q.size(), 0.0);
      for (std::size_t j = 0; j < q.size(); ++j) sum.c[i][j] += coefficient * p[i] * q[j];
    }
  };
  bool magnetic = false;
  for (const Term& term : terms_) {
    const double value = term.value.value(T);
    const double slope = term.value.slope(T);
    switch (term.quantity) {
      case tdb::PhaseQuantity::gibbs_energy:
        add(at.G, term, value);
        add(at.G_T, term, slope);
        break;
      case tdb::PhaseQuantity::curie_temperature:
        add(at.curie, term, value);
        add(at.curie_T, term, slope);
        magnetic = magnetic_.has_value();
        break;
      case tdb::PhaseQuantity::bohr_magnetons:
        add(at.moment, term, value);
        add(at.moment_T, term, slope);
        magnetic = magnetic_.has_value();
        break;
      case tdb::PhaseQuantity::einstein_temperature:
      case tdb::PhaseQuantity::log_einstein_temperature:
        add(at.einstein, term, value);
        add(at.einstein_T, term, slope);
        at.einstein_form = einstein_form_;
        break;
      case tdb::PhaseQuantity::two_state_energy:
        add(at.two_state, term, value);
        add(at.two_state_T, term, slope);
        at.has_two_state = true;
        break;
    }
  }
  if (magnetic) at.ordering = &*magnetic_;
  at.atoms = layout_.atoms;
  return at;
}

Varying SublatticeSums::beyond_polynomial(double y) const {
  Varying sum = magnetic(y);
  const auto add = [&](const Varying& per_atom) {
    sum.v += atoms * per_atom.v, sum.d1 += atoms * per_atom.d1;
    sum.d2 += atoms * per_atom.d2, sum.dT += atoms * per_atom.dT;
  };
  const auto varying = [&](const Polynomial2& v, const Polynomial2& vT) {
    const std::array<double, 6> d = v.with_derivatives(y, 0.0);
    return Varying{d[0], d[1], d[3], vT.value(y, 0.0)};
  };
  if (einstein_form != EinsteinForm::none) {
    const Varying q = varying(einstein, einstein_T);
    add(einstein_energy(T, kDatabaseGasConstant, einstein_form == EinsteinForm::theta ? q : exponential(q)));
  }
  if (has_two_state) add(two_state_energy(T, kDatabaseGasConstant, varying(two_state, two_state_T)));
  return sum;
}

// Tc and β each divided by the antiferromagnetic factor where negative.
Varying SublatticeSums::ordered(double y) const {
  const tdb::MagneticOrdering m = *ordering;
  const auto scaled = [&](const Polynomial2& v, const Polynomial2& vT) {
    const std::array<double, 6> d = v.with_derivatives(y, 0.0);
    const double f = d[0] < 0.0 ? 1.0 / m.antiferromagnetic_factor : 1.0;
    return Varying{f * d[0], f * d[1], f * d[3], f * vT.value(y, 0.0)};
  };
  return magnetic_energy(T, RT, kDatabaseGasConstant, scaled(curie, curie_T), scaled(moment, moment_T),
                         m.structure_factor);
}

}  // namespace equilibrium
