#include "equilibrium/polynomial.h"

#include <algorithm>
#include <cmath>

// Method: products by convolution; values by Horner's rule; a shift of
// origin by repeated synthetic division; bounds over an interval (or the unit
// square) from the Taylor expansion about its centre: the value there plus or
// minus every other term's largest magnitude.
// Special cases: an empty table has the value 0 and the curvature bound 0.
// Accuracy: values to a few ulps of the largest term. A bound is widened by
// kBoundMargin of the terms' total magnitude (plus the least normal number)
// so that the rounding of its own sum can never make it cut into the range.

namespace equilibrium {

Polynomial times(const Polynomial& p, const Polynomial& q) {
  Polynomial r(p.size() + q.size() - 1, 0.0);
  for (std::size_t i = 0; i < p.size(); ++i)
    for (std::size_t j = 0; j < q.size(); ++j) r[i + j] += p[i] * q[j];
  return r;
}

void shift(std::vector<double>& p, double m) {
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = n - 1; j > i; --j) p[j - 1] += m * p[j];
}

// That derivative's Taylor expansion about the square's centre, its value
// there less every other term's largest magnitude, and a margin for rounding.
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
  return d[0][0] - spread - (kBoundMargin * size + kLeastMargin);
}

}  // namespace equilibrium
