// Small polynomial algebra for the sublattice models: polynomials in one
// variable as coefficient vectors, in two variables as coefficient tables,
// and a fixed-storage series for the site-fraction minimiser's hot loop.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace equilibrium {

using Polynomial = std::vector<double>;  // Σ p[i]·y^i

Polynomial times(const Polynomial& p, const Polynomial& q);

// The coefficients of p(m + h) in h (repeated synthetic division).
void shift(std::vector<double>& p, double m);

struct Polynomial2 {  // Σ c[i][j]·y1^i·y2^j
  std::vector<std::vector<double>> c;
  double value(double y1, double y2) const;
  // value, ∂1, ∂2, ∂11, ∂12, ∂22
  std::array<double, 6> with_derivatives(double y1, double y2) const;
};

// A lower bound, over the unit square, of the second derivative of
// Σ c[i][j]·y1^i·y2^j along the direction (1, −k).
double least_curvature_along(const std::vector<std::vector<double>>& c, double k);

// A polynomial along a line, Σ a[i]·t^i, in fixed storage: the hot loop of
// the site-fraction minimiser forms several for every x and allocates none.
// Interaction orders up to 20 on one sublattice and 2 on the other keep its
// degree below 64.
struct Series {
  static constexpr std::size_t kMostTerms = 64;
  std::array<double, kMostTerms> a;  // only the first n are set: clearing all would cost more than using them
  std::size_t n = 0;

  // n zero coefficients.
  static Series zero(std::size_t n);
  double at(double t) const {
    double v = 0.0;
    for (std::size_t i = n; i-- > 0;) v = v * t + a[i];
    return v;
  }
  Series derivative() const;
  // The coefficients of p(m + h) in h (repeated synthetic division).
  Series shifted(double m) const;
  // Bounds over |h| ≤ r: the value at 0 plus or minus the sum of the other
  // terms' largest magnitudes, widened by a margin for rounding.
  std::pair<double, double> bounds(double r) const;
};

}  // namespace equilibrium
