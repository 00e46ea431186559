// Small polynomial algebra for the sublattice models: polynomials in one
// variable as coefficient vectors, in two variables as coefficient tables,
// and a fixed-storage series for the site-fraction minimiser's hot loop.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace equilibrium {

using Polynomial = std::vector<double>;  // Σ p[i]·y^i

Polynomial times(const Polynomial& p, const Polynomial& q);

// The coefficients of p(m + h) in h (repeated synthetic division).
void shift(std::vector<double>& p, double m);

// Evaluated for every composition the solvers ask: inline, as the models'
// hot loops call it.
struct Polynomial2 {  // Σ c[i][j]·y1^i·y2^j
  std::vector<std::vector<double>> c;
  double value(double y1, double y2) const {
    double sum = 0.0;
    for (std::size_t i = c.size(); i-- > 0;) {
      double row = 0.0;
      for (std::size_t j = c[i].size(); j-- > 0;) row = row * y2 + c[i][j];
      sum = sum * y1 + row;
    }
    return sum;
  }
  // value, ∂1, ∂2, ∂11, ∂12, ∂22. Horner's rule in y2 within each row,
  // carrying the first and half the second derivative, then in y1 across
  // the rows.
  std::array<double, 6> with_derivatives(double y1, double y2) const {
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
};

// A lower bound, over the unit square, of the second derivative of
// Σ c[i][j]·y1^i·y2^j along the direction (1, −k).
double least_curvature_along(const std::vector<std::vector<double>>& c, double k);

// Far above the relative rounding of a sum of up to 64 terms (64·1e-16),
// far below any gap between a bound and the values it must separate from 0.
inline constexpr double kBoundMargin = 1e-12;
inline constexpr double kLeastMargin = 1e-300;

// A polynomial along a line, Σ a[i]·t^i, in fixed storage: the hot loop of
// the site-fraction minimiser forms several for every x and allocates none.
// Interaction orders up to 20 on one sublattice and 2 on the other keep its
// degree below 64.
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
  // terms' largest magnitudes, widened by a margin for rounding
  // (polynomial.cpp).
  std::pair<double, double> bounds(double r) const {
    double spread = 0.0, size = std::abs(a[0]);
    double power = 1.0;
    for (std::size_t i = 1; i < n; ++i) {
      power *= r;
      spread += std::abs(a[i]) * power;
      size += std::abs(a[i]) * power;
    }
    const double margin = kBoundMargin * size + kLeastMargin;
    return {a[0] - spread - margin, a[0] + spread + margin};
  }
};

}  // namespace equilibrium
