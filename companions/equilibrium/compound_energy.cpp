// The sublattice model of one binary phase, and the global minimum over the
// internal site fractions where two sublattices mix.
#include "equilibrium/compound_energy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

#include <boost/math/tools/toms748_solve.hpp>

#include "equilibrium/binary_selection.h"
#include "equilibrium/magnetic_energy.h"

namespace equilibrium {

namespace {

using Polynomial = std::vector<double>;  // Σ p[i]·y^i

Polynomial times(const Polynomial& p, const Polynomial& q) {
  Polynomial r(p.size() + q.size() - 1, 0.0);
  for (std::size_t i = 0; i < p.size(); ++i)
    for (std::size_t j = 0; j < q.size(); ++j) r[i + j] += p[i] * q[j];
  return r;
}

// y·ln y + (1−y)·ln(1−y) from both fractions, 0·ln 0 taken as 0.
double mixing_entropy(double y, double c) {
  return (y > 0.0 ? y * std::log(y) : 0.0) + (c > 0.0 ? c * std::log(c) : 0.0);
}

double clamp01(double y) { return std::clamp(y, 0.0, 1.0); }

// The coefficients of p(m + h) in h (repeated synthetic division).
void shift(std::vector<double>& p, double m) {
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = n - 1; j > i; --j) p[j - 1] += m * p[j];
}

// A lower bound, over the unit square, of the second derivative of
// Σ c[i][j]·y1^i·y2^j along the direction (1, −k): that derivative's Taylor
// expansion about the square's centre, its value there less every other
// term's largest magnitude, and a margin for rounding.
double least_curvature_along(const std::vector<std::vector<double>>& c, double k) {
  std::size_t columns = 0;
  for (const std::vector<double>& row : c) columns = std::max(columns, row.size());
  const auto at = [&](std::size_t i, std::size_t j) { return i < c.size() && j < c[i].size() ? c[i][j] : 0.0; };
  std::vector<std::vector<double>> d(c.size(), std::vector<double>(columns, 0.0));
  for (std::size_t i = 0; i < c.size(); ++i)
    for (std::size_t j = 0; j < columns; ++j) {
      const double di = double(i), dj = double(j);
      d[i][j] = (di + 2) * (di + 1) * at(i + 2, j) - 2.0 * k * (di + 1) * (dj + 1) * at(i + 1, j + 1) +
                k * k * (dj + 2) * (dj + 1) * at(i, j + 2);
    }
  for (std::vector<double>& row : d) shift(row, 0.5);
  for (std::size_t j = 0; j < columns; ++j) {
    std::vector<double> column(d.size());
    for (std::size_t i = 0; i < d.size(); ++i) column[i] = d[i][j];
    shift(column, 0.5);
    for (std::size_t i = 0; i < d.size(); ++i) d[i][j] = column[i];
  }
  if (d.empty() || columns == 0) return 0.0;
  double spread = 0.0, size = std::abs(d[0][0]);
  for (std::size_t i = 0; i < d.size(); ++i)
    for (std::size_t j = 0; j < columns; ++j)
      if (i + j > 0) {
        const double term = std::abs(d[i][j]) * std::pow(0.5, double(i + j));
        spread += term;
        size += term;
      }
  return d[0][0] - spread - (1e-12 * size + 1e-300);
}

}  // namespace

// Each parameter becomes a product of one polynomial per mixing sublattice:
// a fixed species A gives 1 − y, B gives y, an interaction A,B of order k
// gives y·(1−y)·(±(1 − 2y))^k, the sign that of (y_first − y_second); a
// wildcard gives 1. A parameter for the element a fixed sublattice does not
// hold never applies.
CompoundEnergy::CompoundEnergy(const tdb::PhaseDescription& phase, const std::string& A, const std::string& B)
    : name_(phase.name), liquid_(phase.liquid), magnetic_(phase.magnetic) {
  std::vector<int> variable(phase.sites.size(), -1);
  int mixing = 0;
  for (std::size_t s = 0; s < phase.sites.size(); ++s) {
    const std::vector<std::string>& list = phase.species.at(s);
    if (list.size() == 1 && list.front() == kVacancy) continue;
    atoms_ += phase.sites[s];
    if (list.size() == 2) {
      if (mixing == 2) throw std::invalid_argument(name_ + ": mixing on more than two sublattices");
      mixing_sites_[std::size_t(mixing)] = phase.sites[s];
      variable[s] = mixing++;
    } else if (list.front() == A) {
      fixed_A_ += phase.sites[s];
    } else {
      fixed_B_ += phase.sites[s];
    }
  }
  kind_ = mixing == 0 ? PhaseKind::compound : mixing == 1 ? PhaseKind::solution : PhaseKind::two_sublattice_mixing;
  x_min_ = fixed_B_ / atoms_;
  x_max_ = (fixed_B_ + mixing_sites_[0] + mixing_sites_[1]) / atoms_;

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
    if (applies) terms_.push_back(std::move(term));
  }
}

std::vector<double> CompoundEnergy::ordered_compositions() const {
  std::vector<double> points;
  for (double first : {0.0, mixing_sites_[0]})
    for (double second : {0.0, mixing_sites_[1]}) points.push_back((fixed_B_ + first + second) / atoms_);
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

CompoundEnergy::AtTemperature CompoundEnergy::at_temperature(double T) const {
  AtTemperature at;
  at.phase_ = this;
  at.T_ = T;
  at.RT_ = kDatabaseGasConstant * T;
  const auto add = [](AtTemperature::Polynomial2& sum, const Term& term, double coefficient) {
    const Polynomial& p = term.factor[0];
    const Polynomial& q = term.factor[1];
    if (sum.c.size() < p.size()) sum.c.resize(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (sum.c[i].size() < q.size()) sum.c[i].resize(q.size(), 0.0);
      for (std::size_t j = 0; j < q.size(); ++j) sum.c[i][j] += coefficient * p[i] * q[j];
    }
  };
  for (const Term& term : terms_) {
    const double value = term.value.value(T);
    const double slope = term.value.slope(T);
    switch (term.quantity) {
      case tdb::PhaseQuantity::gibbs_energy:
        add(at.G_, term, value);
        add(at.G_T_, term, slope);
        break;
      case tdb::PhaseQuantity::curie_temperature:
        add(at.curie_, term, value);
        add(at.curie_T_, term, slope);
        at.magnetic_ = magnetic_.has_value();
        break;
      case tdb::PhaseQuantity::bohr_magnetons:
        add(at.moment_, term, value);
        add(at.moment_T_, term, slope);
        at.magnetic_ = magnetic_.has_value();
        break;
    }
  }
  // The entropy's second derivative along a line is R·T·a1·(1/(y1·(1−y1)) +
  // k/(y2·(1−y2))), never below R·T·a1·4·(1 + k).
  if (kind_ == PhaseKind::two_sublattice_mixing) {
    const double k = mixing_sites_[0] / mixing_sites_[1];
    // (α − k·t)^j = Σ_m C(j, m)·(−k·t)^m·α^(j−m): the term of t^(i+m) and α^(j−m).
    for (std::size_t i = 0; i < at.G_.c.size(); ++i)
      for (std::size_t j = 0; j < at.G_.c[i].size(); ++j) {
        double binomial = 1.0, power = 1.0;  // C(j, m), (−k)^m
        for (std::size_t m = 0; m <= j; ++m) {
          if (at.along_.size() <= i + m) at.along_.resize(i + m + 1);
          std::vector<double>& row = at.along_[i + m];
          if (row.size() <= j - m) row.resize(j - m + 1, 0.0);
          row[j - m] += at.G_.c[i][j] * binomial * power;
          binomial = binomial * double(j - m) / double(m + 1);
          power *= -k;
        }
      }
    at.convex_along_lines_ = least_curvature_along(at.G_.c, k) + at.RT_ * mixing_sites_[0] * 4.0 * (1.0 + k) > 0.0;
  }
  return at;
}

double CompoundEnergy::AtTemperature::Polynomial2::value(double y1, double y2) const {
  double sum = 0.0;
  for (std::size_t i = c.size(); i-- > 0;) {
    double row = 0.0;
    for (std::size_t j = c[i].size(); j-- > 0;) row = row * y2 + c[i][j];
    sum = sum * y1 + row;
  }
  return sum;
}

// Method: Horner's rule in y2 within each row, carrying the first and half
// the second derivative, then in y1 across the rows.
std::array<double, 6> CompoundEnergy::AtTemperature::Polynomial2::with_derivatives(double y1, double y2) const {
  double v = 0.0, v1 = 0.0, v11 = 0.0;  // Σ r_i·y1^i and its y1-derivatives (v11 halved)
  double w = 0.0, w1 = 0.0;             // Σ r′_i·y1^i and its y1-derivative
  double z = 0.0;                       // Σ r″_i·y1^i, halved
  for (std::size_t i = c.size(); i-- > 0;) {
    double r = 0.0, r1 = 0.0, r2 = 0.0;
    for (std::size_t j = c[i].size(); j-- > 0;) {
      r2 = r2 * y2 + r1;
      r1 = r1 * y2 + r;
      r = r * y2 + c[i][j];
    }
    v11 = v11 * y1 + v1;
    v1 = v1 * y1 + v;
    v = v * y1 + r;
    w1 = w1 * y1 + w;
    w = w * y1 + r1;
    z = z * y1 + r2;
  }
  return {v, v1, w, 2.0 * v11, w1, 2.0 * z};
}

EnergyAtX CompoundEnergy::AtTemperature::at(double x, double one_minus_x) const {
  const CompoundEnergy& p = *phase_;
  const double N = p.atoms_;
  EnergyAtX e;
  switch (p.kind_) {
    case PhaseKind::compound:
      if (x != p.x_min_) e.G = std::numeric_limits<double>::infinity();
      else e.G = G_.value(0.0, 0.0) / N, e.dG_dT = G_T_.value(0.0, 0.0) / N;
      if (e.G != std::numeric_limits<double>::infinity()) {
        const Varying mag = magnetic(0.0);
        e.G += mag.v / N;
        e.dG_dT += mag.dT / N;
      }
      return e;
    case PhaseKind::solution: {
      const double a = p.mixing_sites_[0];
      const double y = (N * x - p.fixed_B_) / a;
      const double c = (N * one_minus_x - p.fixed_A_) / a;
      if (y < -1e-12 || c < -1e-12) return {std::numeric_limits<double>::infinity()};
      return solution(clamp01(y), clamp01(c));
    }
    case PhaseKind::two_sublattice_mixing:
      if (x != last_x_ || one_minus_x != last_one_minus_x_) {
        last_ = two_sublattices(minimum_on_line(x, one_minus_x));
        last_x_ = x, last_one_minus_x_ = one_minus_x;
      }
      return last_;
  }
  return e;
}

// A solution's G is most of the envelope's work: its logarithms and
// polynomials for the slopes are left out, and the value is formed exactly as
// at() forms it.
double CompoundEnergy::AtTemperature::G(double x, double one_minus_x) const {
  const CompoundEnergy& p = *phase_;
  if (p.kind_ == PhaseKind::two_sublattice_mixing) {
    if (x == last_x_ && one_minus_x == last_one_minus_x_) return last_.G;
    const LineMinimum& q = minimum_on_line(x, one_minus_x);
    if (q.outside) return std::numeric_limits<double>::infinity();
    const double entropy = p.mixing_sites_[0] * mixing_entropy(q.y1, q.c1) + p.mixing_sites_[1] * mixing_entropy(q.y2, q.c2);
    return (G_.value(q.y1, q.y2) + RT_ * entropy) / p.atoms_;
  }
  if (p.kind_ != PhaseKind::solution) return at(x, one_minus_x).G;
  const double N = p.atoms_;
  const double a = p.mixing_sites_[0];
  const double y = (N * x - p.fixed_B_) / a;
  const double c = (N * one_minus_x - p.fixed_A_) / a;
  if (y < -1e-12 || c < -1e-12) return std::numeric_limits<double>::infinity();
  const double yy = clamp01(y), cc = clamp01(c);
  const double F = G_.value(yy, 0.0) + RT_ * a * mixing_entropy(yy, cc);
  return (F + magnetic(yy).v) / N;
}

// A solution on one sublattice of atoms alone has y = x: its entropy needs
// no logarithm of its own.
double CompoundEnergy::AtTemperature::G(double x, double one_minus_x, double ln_x, double ln_one_minus_x) const {
  const CompoundEnergy& p = *phase_;
  if (p.kind_ != PhaseKind::solution || p.fixed_A_ != 0.0 || p.fixed_B_ != 0.0) return G(x, one_minus_x);
  if (!(x >= 0.0 && one_minus_x >= 0.0)) return std::numeric_limits<double>::infinity();
  const double a = p.mixing_sites_[0];
  const double entropy = (x > 0.0 ? x * ln_x : 0.0) + (one_minus_x > 0.0 ? one_minus_x * ln_one_minus_x : 0.0);
  return (G_.value(x, 0.0) + RT_ * a * entropy + magnetic(x).v) / a;
}

// Tc and β at the fraction y of B on the one mixing sublattice (any y for a
// compound), each divided by the antiferromagnetic factor where negative.
Varying CompoundEnergy::AtTemperature::magnetic(double y) const {
  if (!magnetic_) return {};
  const tdb::MagneticOrdering m = *phase_->magnetic_;
  const auto scaled = [&](const Polynomial2& v, const Polynomial2& vT) {
    const std::array<double, 6> d = v.with_derivatives(y, 0.0);
    const double f = d[0] < 0.0 ? 1.0 / m.antiferromagnetic_factor : 1.0;
    return Varying{f * d[0], f * d[1], f * d[3], f * vT.value(y, 0.0)};
  };
  return magnetic_energy(T_, RT_, kDatabaseGasConstant, scaled(curie_, curie_T_), scaled(moment_, moment_T_),
                         m.structure_factor);
}

// Method: with y fixed by x, G(x) = F(y)/N and dy/dx = N/a, so
// G′ = F′/a, G″ = F″·N/a². At y = 0 or 1 the slope is infinite.
EnergyAtX CompoundEnergy::AtTemperature::solution(double y, double c) const {
  const CompoundEnergy& p = *phase_;
  const double N = p.atoms_;
  const double a = p.mixing_sites_[0];
  const std::array<double, 6> P = G_.with_derivatives(y, 0.0);
  const double ln_y = std::log(y), ln_c = std::log(c);
  const double entropy = (y > 0.0 ? y * ln_y : 0.0) + (c > 0.0 ? c * ln_c : 0.0);
  Varying F{P[0] + RT_ * a * entropy,
            P[1] + RT_ * a * (ln_y - ln_c),
            P[3] + RT_ * a / (y * c),
            G_T_.value(y, 0.0) + kDatabaseGasConstant * a * entropy};
  const Varying mag = magnetic(y);
  F.v += mag.v, F.d1 += mag.d1, F.d2 += mag.d2, F.dT += mag.dT;
  EnergyAtX e;
  e.G = F.v / N;
  e.dG_dx = F.d1 / a;
  e.d2G_dx2 = F.d2 * N / (a * a);
  e.dG_dT = F.dT / N;
  e.site_fractions = {y, 0.0};
  return e;
}

namespace {

// The line a1·y1 + a2·y2 = C (and a1·c1 + a2·c2 = C′ for the complements)
// inside the unit square, walked by u ∈ ℝ: the distances s = L/(1 + e^−u)
// from its lower end and r = L/(1 + e^u) from its upper end are both formed
// without cancellation, and every fraction that vanishes at an end is formed
// from that distance alone. Site fractions down to 1e-300 keep their
// relative accuracy, and so do their logarithms.
struct Line {
  double k = 0.0;  // a1/a2
  double t_lo = 0.0, t_hi = 0.0, L = 0.0;
  double c1_lo = 0.0, y2_lo = 0.0, c2_lo = 0.0;
  double c1_hi = 0.0, y2_hi = 0.0, c2_hi = 0.0;

  Line(double a1, double a2, double C, double Cc) : k(a1 / a2) {
    if (C - a2 > 0.0) t_lo = (C - a2) / a1, y2_lo = 1.0, c2_lo = 0.0, c1_lo = Cc / a1;
    else t_lo = 0.0, c1_lo = 1.0, y2_lo = C / a2, c2_lo = (Cc - a1) / a2;
    if (C < a1) t_hi = C / a1, y2_hi = 0.0, c2_hi = 1.0, c1_hi = (Cc - a2) / a1;
    else t_hi = 1.0, c1_hi = 0.0, y2_hi = (C - a1) / a2, c2_hi = Cc / a2;
    L = std::max(0.0, t_hi - t_lo);
  }

  struct Point {
    double y1, c1, y2, c2;
    double dt_du;  // L·σ·(1 − σ), σ = 1/(1 + e^−u): how fast the point moves
  };
  Point at(double u) const {
    if (u <= 0.0) {
      const double e = std::exp(-u);
      const double s = L / (1.0 + e);
      return {clamp01(t_lo + s), clamp01(c1_lo - s), clamp01(y2_lo - k * s), clamp01(c2_lo + k * s),
              L / (2.0 + e + 1.0 / e)};
    }
    const double e = std::exp(u);
    const double r = L / (1.0 + e);
    return {clamp01(t_hi - r), clamp01(c1_hi + r), clamp01(y2_hi + k * r), clamp01(c2_hi - k * r),
            L / (2.0 + e + 1.0 / e)};
  }
};

// 1/(y(1−y)) is convex with its minimum at y = 1/2: its least and greatest
// values over [lo, hi].
std::pair<double, double> inverse_variance_bounds(double lo, double hi) {
  const auto h = [](double y) { return 1.0 / (y * (1.0 - y)); };
  const double centre = std::clamp(0.5, lo, hi);
  return {h(centre), std::max(h(lo), h(hi))};
}

// A polynomial along a line, Σ a[i]·t^i, in fixed storage: the hot loop
// below forms several for every x and allocates none. Interaction orders up
// to 20 on one sublattice and 2 on the other keep its degree below 64.
struct Series {
  static constexpr std::size_t kMostTerms = 64;
  std::array<double, kMostTerms> a;  // only the first n are set: clearing all would cost more than using them
  std::size_t n = 0;

  // n zero coefficients.
  static Series zero(std::size_t n) {
    Series p;
    p.n = n;
    std::fill_n(p.a.begin(), n, 0.0);
    return p;
  }
  double at(double t) const {
    double v = 0.0;
    for (std::size_t i = n; i-- > 0;) v = v * t + a[i];
    return v;
  }
  Series derivative() const {
    Series d;
    d.n = std::max<std::size_t>(1, n - 1);
    d.a[0] = 0.0;
    for (std::size_t i = 1; i < n; ++i) d.a[i - 1] = double(i) * a[i];
    return d;
  }
  // The coefficients of p(m + h) in h (repeated synthetic division).
  Series shifted(double m) const {
    Series p;
    p.n = n;
    std::copy_n(a.begin(), n, p.a.begin());
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = n - 1; j > i; --j) p.a[j - 1] += m * p.a[j];
    return p;
  }
  // Bounds over |h| ≤ r: the value at 0 plus or minus the sum of the other
  // terms' largest magnitudes, widened by a margin for rounding.
  std::pair<double, double> bounds(double r) const {
    double spread = 0.0, size = std::abs(a[0]);
    double power = 1.0;
    for (std::size_t i = 1; i < n; ++i) {
      power *= r;
      spread += std::abs(a[i]) * power;
      size += std::abs(a[i]) * power;
    }
    const double margin = 1e-12 * size + 1e-300;
    return {a[0] - spread - margin, a[0] + spread + margin};
  }
};

constexpr double kEndOfLine = 700.0;  // e^−700 ≈ 1e-304: a fraction that small is still a normal double

}  // namespace

// Method: along the line y2 = (C − a1·y1)/a2 the energy per formula unit is
// f = P(y1) + E(y1), P a polynomial (all parameters) and E the entropy of both
// sublattices, whose slope E′ rises strictly from −∞ to +∞. The minimum is
// therefore inside the line, at a root of f′ where f′ rises. Branch and
// bound over intervals of u finds every such root: on an interval, f′ lies
// within [E′(start) + min P′, E′(end) + max P′] (P′ bounded by its Taylor
// expansion about the interval's middle, which is exact for a polynomial),
// and f′ is monotone where the least E″ plus the least P″ is above 0. An
// interval whose bounds exclude 0 holds no root; one where f′ rises and
// changes sign holds exactly one, found by TOMS 748; one where f′ falls holds
// no minimum; any other is halved. The least f among the roots is the global minimum, not a local one.
CompoundEnergy::AtTemperature::LineMinimum CompoundEnergy::AtTemperature::search_line(double x,
                                                                                     double one_minus_x) const {
  const CompoundEnergy& p = *phase_;
  const double N = p.atoms_;
  const double a1 = p.mixing_sites_[0], a2 = p.mixing_sites_[1];
  const double C = N * x - p.fixed_B_;
  const double Cc = N * one_minus_x - p.fixed_A_;
  if (C < -1e-12 * N || Cc < -1e-12 * N) return {.outside = true};
  const Line line(a1, a2, std::max(C, 0.0), std::max(Cc, 0.0));
  const double k = line.k;
  const double RT = RT_;

  // One logarithm of the fractions' ratio where it is a normal number, four
  // where it would overflow or vanish.
  const auto entropy_slope = [&](const Line::Point& q) {
    const double ratio = (q.y1 / q.c1) * (q.c2 / q.y2);
    return RT * a1 * (std::isnormal(ratio) ? std::log(ratio)
                                           : std::log(q.y1) - std::log(q.c1) - std::log(q.y2) + std::log(q.c2));
  };
  const auto energy = [&](const Line::Point& q) {
    return G_.value(q.y1, q.y2) + RT * (a1 * mixing_entropy(q.y1, q.c1) + a2 * mixing_entropy(q.y2, q.c2));
  };

  // P along the line, in powers of y1: Σ c_ij·t^i·(α − k·t)^j, its
  // coefficients polynomials in α formed once per temperature. Its slope is
  // the derivative of P along the line, P₁ − k·P₂.
  const double alpha = std::max(C, 0.0) / a2;
  Series along = Series::zero(std::max<std::size_t>(1, along_.size()));
  for (std::size_t i = 0; i < along_.size(); ++i)
    for (std::size_t e = along_[i].size(); e-- > 0;) along.a[i] = along.a[i] * alpha + along_[i][e];
  const Series along_1 = along.derivative();
  const Series along_2 = along_1.derivative();
  const auto slope = [&](const Line::Point& q) { return along_1.at(q.y1) + entropy_slope(q); };

  // f′ in u, by the chain rule.
  const auto slope_in_u = [&](const Line::Point& q) {
    return (along_2.at(q.y1) + RT * a1 * (1.0 / (q.y1 * q.c1) + k / (q.y2 * q.c2))) * q.dt_du;
  };
  // Newton's method on f′ from u inside a bracket that it narrows: the root
  // where the steps converge, nothing where one would leave the bracket.
  struct Bracket {
    double lo, hi, f_lo, f_hi;
  };
  const auto newton = [&](double u, Bracket& b) -> std::optional<double> {
    for (int step = 0; step < 8; ++step) {
      const Line::Point q = line.at(u);
      const double f = slope(q);
      if (!std::isfinite(f)) break;
      if (f == 0.0) return u;
      if (f < 0.0) b.lo = u, b.f_lo = f;
      else b.hi = u, b.f_hi = f;
      const double next = u - f / slope_in_u(q);
      if (!(next > b.lo && next < b.hi)) break;
      // Newton's error squares at each step, so after a step below 1e-8 the
      // next point is as close as rounding allows.
      if (std::abs(next - u) <= 1e-8 * std::max(1.0, std::abs(u))) return next;
      u = next;
    }
    return std::nullopt;
  };
  // The one root of f′ on [ua, ub], where f′ is known to rise from fa < 0 to
  // fb > 0: Newton's method from the root found at the previous x (the
  // solvers and the envelope ask neighbouring compositions in turn), then
  // TOMS 748 on what is left of the bracket. Any method that keeps a bracket
  // finds the same root, as there is only one.
  const auto rising_root = [&](double ua, double ub, double fa, double fb) -> std::optional<double> {
    Bracket b{ua, ub, fa, fb};
    if (last_root_ > ua && last_root_ < ub)
      if (const std::optional<double> root = newton(last_root_, b)) return last_root_ = *root;
    std::uintmax_t iterations = 200;
    try {
      const auto root = boost::math::tools::toms748_solve([&](double u) { return slope(line.at(u)); }, b.lo, b.hi,
                                                          b.f_lo, b.f_hi, boost::math::tools::eps_tolerance<double>(52),
                                                          iterations);
      return last_root_ = 0.5 * (root.first + root.second);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };

  const auto found = [&](double u) -> LineMinimum {
    const Line::Point q = line.at(u);
    return {q.y1, q.c1, q.y2, q.c2, line.L > 0.0, false};
  };
  // Where f is convex along every line of this temperature, a point where
  // f′ = 0 is the global minimum on its line, however it was found: Newton's
  // method from the previous root, and the search below only where it fails.
  // This is the common case, and it allocates nothing.
  if (line.L > 0.0 && convex_along_lines_ && std::isfinite(last_root_)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Bracket whole{-kEndOfLine, kEndOfLine, nan, nan};
    if (const std::optional<double> root = newton(std::clamp(last_root_, -kEndOfLine, kEndOfLine), whole))
      return found(last_root_ = *root);
  }
  std::vector<double> candidates;
  if (line.L > 0.0) {
    std::vector<std::pair<double, double>> intervals{{-kEndOfLine, kEndOfLine}};
    for (int budget = 100000; !intervals.empty() && budget > 0; --budget) {
      const auto [ua, ub] = intervals.back();
      intervals.pop_back();
      const Line::Point A = line.at(ua), B = line.at(ub);
      const double middle = 0.5 * (A.y1 + B.y1), radius = 0.5 * std::abs(B.y1 - A.y1);
      const auto [P1_lo, P1_hi] = along_1.shifted(middle).bounds(radius);
      if (entropy_slope(A) + P1_lo > 0.0 || entropy_slope(B) + P1_hi < 0.0) continue;
      const auto [P2_lo, P2_hi] = along_2.shifted(middle).bounds(radius);
      const auto h1 = inverse_variance_bounds(A.y1, B.y1);
      const auto h2 = inverse_variance_bounds(std::min(A.y2, B.y2), std::max(A.y2, B.y2));
      const double E2_lo = RT * a1 * (h1.first + k * h2.first);
      const double E2_hi = RT * a1 * (h1.second + k * h2.second);
      if (E2_lo + P2_lo > 0.0) {  // f′ rises: at most one root
        const double fa = slope(A), fb = slope(B);
        if (!std::isfinite(fa) || !std::isfinite(fb)) {
          candidates.push_back(std::isfinite(fa) ? ub : ua);
          continue;
        }
        if (fa == 0.0) candidates.push_back(ua);
        else if (fb == 0.0) candidates.push_back(ub);
        else if (fa < 0.0 && fb > 0.0) {
          if (const std::optional<double> root = rising_root(ua, ub, fa, fb)) {
            candidates.push_back(*root);
          } else {  // a slope that is not a number (parameters beyond range)
            candidates.push_back(ua);
            candidates.push_back(ub);
          }
        }
        continue;
      }
      if (E2_hi + P2_hi < 0.0) continue;  // f′ falls: a maximum at most
      if (ub - ua < 1e-9) {
        candidates.push_back(ua);
        candidates.push_back(ub);
        continue;
      }
      const double um = 0.5 * (ua + ub);
      intervals.push_back({ua, um});
      intervals.push_back({um, ub});
    }
  }
  if (candidates.empty()) candidates = {-kEndOfLine, kEndOfLine};  // a line of one point
  double best_u = candidates.front();
  if (candidates.size() > 1) {
    double best = energy(line.at(best_u));
    for (double u : candidates)
      if (const double f = energy(line.at(u)); f < best) best = f, best_u = u;
  }
  return found(best_u);
}

const CompoundEnergy::AtTemperature::LineMinimum& CompoundEnergy::AtTemperature::minimum_on_line(
    double x, double one_minus_x) const {
  if (x != minimum_x_ || one_minus_x != minimum_one_minus_x_) {
    minimum_ = search_line(x, one_minus_x);
    minimum_x_ = x, minimum_one_minus_x_ = one_minus_x;
  }
  return minimum_;
}

// With t the free fraction, f(x, t) = F(t, y2(x, t)): G′ = f_x/N and, the
// minimum moving with x, G″ = (f_xx − f_xt²/f_tt)/N.
EnergyAtX CompoundEnergy::AtTemperature::two_sublattices(const LineMinimum& q) const {
  if (q.outside) return {std::numeric_limits<double>::infinity()};
  const CompoundEnergy& p = *phase_;
  const double N = p.atoms_;
  const double a1 = p.mixing_sites_[0], a2 = p.mixing_sites_[1];
  const double k = a1 / a2;
  const double RT = RT_;
  const std::array<double, 6> P = G_.with_derivatives(q.y1, q.y2);
  const double ln_y2 = std::log(q.y2), ln_c2 = std::log(q.c2);
  const double entropy = a1 * mixing_entropy(q.y1, q.c1) + a2 * ((q.y2 > 0.0 ? q.y2 * ln_y2 : 0.0) +
                                                                 (q.c2 > 0.0 ? q.c2 * ln_c2 : 0.0));
  const double F2 = P[2] + RT * a2 * (ln_y2 - ln_c2);
  const double F11 = P[3] + RT * a1 / (q.y1 * q.c1);
  const double F12 = P[4];
  const double F22 = P[5] + RT * a2 / (q.y2 * q.c2);
  const double dy2_dx = N / a2;
  const double f_xx = F22 * dy2_dx * dy2_dx;
  const double f_xt = (F12 - k * F22) * dy2_dx;
  const double f_tt = F11 - 2.0 * k * F12 + k * k * F22;
  EnergyAtX e;
  e.G = (P[0] + RT * entropy) / N;
  e.dG_dx = F2 / a2;
  e.d2G_dx2 = q.free ? (f_xx - f_xt * f_xt / f_tt) / N : f_xx / N;
  e.dG_dT = (G_T_.value(q.y1, q.y2) + kDatabaseGasConstant * entropy) / N;
  e.site_fractions = {q.y1, q.y2};
  return e;
}

}  // namespace equilibrium
