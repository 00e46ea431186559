#include "equilibrium/site_fraction_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "equilibrium/tolerances.h"

// Method: the constraint x(y) = x is linear in y, c(y) = Σ_k w_k·y_k = 0 with
// w_k = b_k·(1 − x) − a_k·x (b_k, a_k the B and A atoms fraction k stands
// for), beside one sum Σ y = 1 per sublattice. Newton's method solves the
// constrained problem's optimality conditions, the bordered system
// [H Jᵀ; J 0], halving a step until g falls. A fraction of at least
// kSiteLogarithmicBelow steps by Δy, at most kSiteBoundaryShare of the way
// to its 0; a smaller one that falls steps by its logarithm (its entropy
// rules it, so that the step lands on its balance however many decades
// down), and the point is then moved back onto the constraints in
// proportion to each fraction. Where H is not positive along the step it is
// stiffened by a multiple of the entropy's own curvature, until the step
// descends; one that descends where g curves down is doubled while g falls.
// At the minimum G = g, G′ = λ·N (λ the multiplier of c, N the atoms) and
// G″ = λ′·N + λ·∇N·y′, y′ and λ′ from the same bordered system with the
// constraint's derivative in x on the right.
//
// The global minimum: once per temperature a lattice of at most
// kSiteSamples points over all the sublattices' fractions is evaluated and
// sorted by its x. A composition starts from the previous minimum, moved onto
// its constraint (by mixing it with the end of the phase's range on the far
// side of x, which keeps every fraction inside), and from those of the
// kSiteWindow samples nearest in x whose energy, carried to x along the
// found minimum's slope, lies below it: the best minimum wins. Where the
// per-formula-unit energy F is certainly convex (its polynomial's least
// curvature, bounded by Gershgorin's discs over the unit cube, above the
// entropy's least, R·T·min a_s), g = F/N is quasiconvex (its sublevel sets
// {F − g·N ≤ 0} are convex) and one minimum is the global one: the samples
// are then not consulted.
//
// Special cases: x at an end of the range holds the fractions that cannot
// take part at 0 and minimises over the rest without the constraint; G′ is
// then ∓∞ and G″ +∞. x beyond the range by more than kOutsideTheLine of the
// sites is outside (G = +∞). A singular bordered system ends the steps.
//
// What is guaranteed: under the certificate, the global minimum. Without it
// (ordering, magnetism), a minimum whose basin lies between the samples and
// away from the previous composition's minimum can be missed. Fractions far
// below 1e-12 keep their logarithms to the rounding of the bordered system,
// not to their own relative digits.
//
// Accuracy: the steps end where every fraction moves by less than
// kSiteRelativeStep of itself, or where a step within the rounding of g no
// longer shrinks (kSiteStalled): G to rounding, G′ to about 1e-10 of R·T.

namespace equilibrium {

namespace {

// Gaussian elimination with partial pivoting of the n × n system M·v = r, in
// place; false where a pivot vanishes.
bool solve(std::vector<double>& M, std::vector<double>& r, std::size_t n) {
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t pivot = c;
    for (std::size_t i = c + 1; i < n; ++i)
      if (std::abs(M[i * n + c]) > std::abs(M[pivot * n + c])) pivot = i;
    if (!(std::abs(M[pivot * n + c]) > 0.0)) return false;
    if (pivot != c) {
      for (std::size_t j = 0; j < n; ++j) std::swap(M[c * n + j], M[pivot * n + j]);
      std::swap(r[c], r[pivot]);
    }
    for (std::size_t i = c + 1; i < n; ++i) {
      const double f = M[i * n + c] / M[c * n + c];
      if (f == 0.0) continue;
      for (std::size_t j = c; j < n; ++j) M[i * n + j] -= f * M[c * n + j];
      r[i] -= f * r[c];
    }
  }
  for (std::size_t c = n; c-- > 0;) {
    double v = r[c];
    for (std::size_t j = c + 1; j < n; ++j) v -= M[c * n + j] * r[j];
    r[c] = v / M[c * n + c];
  }
  return true;
}

// The constraint's weights at x, formed from x and 1 − x as given.
std::vector<double> weights(const SiteSpace& space, double x, double one_minus_x) {
  std::vector<double> w(space.size());
  for (std::size_t k = 0; k < space.size(); ++k) {
    const double b = space.b_atoms_of(k), a = space.atoms_of(k) - b;
    w[k] = b * one_minus_x - a * x;
  }
  return w;
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) s += a[k] * b[k];
  return s;
}

// The end of the range where c is least (`lower`) or greatest: on each
// sublattice the fractions whose weight is the least (greatest) share it.
std::vector<double> end_point(const SiteSpace& space, const std::vector<double>& w, bool lower) {
  std::vector<double> v(space.size(), 0.0);
  for (std::size_t s = 0; s < space.sites.size(); ++s) {
    const std::size_t f = space.first[s], n = space.count[s];
    double best = w[f];
    for (std::size_t k = f; k < f + n; ++k) best = lower ? std::min(best, w[k]) : std::max(best, w[k]);
    double ties = 0.0;
    for (std::size_t k = f; k < f + n; ++k) ties += w[k] == best ? 1.0 : 0.0;
    for (std::size_t k = f; k < f + n; ++k) v[k] = w[k] == best ? 1.0 / ties : 0.0;
  }
  return v;
}

// y mixed with the end on the far side of c = 0, so that c(y) = 0: the
// shares formed apart, so that a fraction the end lacks keeps its relative
// digits however small its share.
void onto_constraint(std::vector<double>& y, const std::vector<double>& w, const std::vector<double>& lower,
                     const std::vector<double>& upper) {
  const double c = dot(w, y);
  if (c == 0.0) return;
  const std::vector<double>& end = c > 0.0 ? lower : upper;
  const double c_end = dot(w, end);
  const double keep = -c_end / (c - c_end), take = c / (c - c_end);
  for (std::size_t k = 0; k < y.size(); ++k) y[k] = keep * y[k] + take * end[k];
}

// Whether every fraction lies in [0, 1] and every sublattice's sum is 1, to
// within kSiteSumRounding: a step from a nearly singular bordered system
// can leave them while g, formed for any y, still falls.
bool on_sublattices(const SiteSpace& space, const std::vector<double>& y) {
  for (std::size_t s = 0; s < space.sites.size(); ++s) {
    double sum = 0.0;
    for (std::size_t k = space.first[s]; k < space.first[s] + space.count[s]; ++k) {
      if (!(y[k] >= 0.0 && y[k] <= 1.0 + kSiteSumRounding)) return false;
      sum += y[k];
    }
    if (!(std::fabs(sum - 1.0) <= kSiteSumRounding)) return false;
  }
  return true;
}

// The lattice of points on one sublattice of n fractions: every (i_1 … i_n)
// with Σ i = m, each fraction (i + ½)/(m + n/2), inside the simplex; the
// one fraction of a sublattice of one species is 1.
std::vector<std::vector<double>> simplex_points(std::size_t n, int m) {
  if (n == 1) return {{1.0}};
  std::vector<std::vector<double>> points;
  std::vector<int> i(n, 0);
  const auto emit = [&](auto&& self, std::size_t k, int left) -> void {
    if (k + 1 == n) {
      i[k] = left;
      std::vector<double> p(n);
      for (std::size_t j = 0; j < n; ++j) p[j] = (i[j] + 0.5) / (m + 0.5 * double(n));
      points.push_back(std::move(p));
      return;
    }
    for (int v = 0; v <= left; ++v) {
      i[k] = v;
      self(self, k + 1, left - v);
    }
  };
  emit(emit, 0, m);
  return points;
}

// y moved back onto its sublattices' sums and (where `constrained`) the
// composition's constraint after a step that was not along a line: the
// least change in the metric diag(y)⁻¹, δ = Y·Aᵀ·(A·Y·Aᵀ)⁻¹·(b − A·y), so
// that each fraction moves in proportion to itself and a small one stays
// small. Left as it is where the correction would take a fraction to 0.
void back_onto_constraints(const SiteSpace& space, const std::vector<bool>& active, const std::vector<double>& w,
                           bool constrained, std::vector<double>& y) {
  const std::size_t S = space.sites.size(), rows = S + (constrained ? 1 : 0), n = space.size();
  // Row s of A: the active fractions of sublattice s; the last: w.
  const auto a = [&](std::size_t row, std::size_t k) {
    if (!active[k]) return 0.0;
    if (row < S) return space.lattice[k] == row ? 1.0 : 0.0;
    return w[k];
  };
  std::vector<double> M(rows * rows, 0.0), r(rows, 0.0);
  for (std::size_t i = 0; i < rows; ++i) {
    double Ay = 0.0;
    for (std::size_t k = 0; k < n; ++k) Ay += a(i, k) * y[k];
    r[i] = (i < S ? 1.0 : 0.0) - Ay;
    for (std::size_t j = 0; j < rows; ++j)
      for (std::size_t k = 0; k < n; ++k) M[i * rows + j] += a(i, k) * y[k] * a(j, k);
  }
  for (std::size_t s = 0; s < S; ++s)
    if (M[s * rows + s] == 0.0) M[s * rows + s] = 1.0, r[s] = 0.0;  // no active fraction: nothing to restore
  if (!solve(M, r, rows)) return;
  std::vector<double> moved = y;
  for (std::size_t k = 0; k < n; ++k) {
    if (!active[k]) continue;
    double along = 0.0;
    for (std::size_t i = 0; i < rows; ++i) along += a(i, k) * r[i];
    moved[k] = y[k] * (1.0 + along);
    if (!(moved[k] > 0.0)) return;
  }
  y.swap(moved);
}

}  // namespace

SiteFractionSearch::SiteFractionSearch(const SiteEnergy& energy) : energy_(&energy), convex_(energy.certify_convex()) {}

// Formed at the first composition that needs them: a search that only ever
// continues from the previous minimum under the certificate never does.
void SiteFractionSearch::sample() const {
  const SiteSpace& space = energy_->space();
  const std::size_t n = space.size();
  // The same lattice spacing on every sublattice, as fine as the budget
  // allows: C(m + c − 1, c − 1) points on a sublattice of c fractions.
  const auto points_for = [&](int m) {
    double total = 1.0;
    for (std::size_t s = 0; s < space.sites.size(); ++s)
      for (std::size_t j = 1; j < space.count[s]; ++j) total *= double(m + int(j)) / double(j);
    return total;
  };
  int m = 1;
  while (m < kSiteMostSpacing && points_for(m + 1) <= double(kSiteSamples)) ++m;
  std::vector<std::vector<std::vector<double>>> per;
  for (std::size_t s = 0; s < space.sites.size(); ++s) per.push_back(simplex_points(space.count[s], m));
  std::vector<std::size_t> pick(per.size(), 0);
  std::vector<double> y(n);
  for (;;) {
    for (std::size_t s = 0; s < per.size(); ++s)
      std::copy(per[s][pick[s]].begin(), per[s][pick[s]].end(), y.begin() + std::ptrdiff_t(space.first[s]));
    const double g = energy_->g(y);
    if (std::isfinite(g)) {
      starts_.push_back({space.x(y), g, samples_.size()});
      samples_.insert(samples_.end(), y.begin(), y.end());
    }
    std::size_t s = 0;
    while (s < pick.size() && ++pick[s] == per[s].size()) pick[s++] = 0;
    if (s == pick.size()) break;
  }
  std::sort(starts_.begin(), starts_.end(), [](const Start& a, const Start& b) { return a.x < b.x; });
  sampled_ = true;
}

bool SiteFractionSearch::newton(std::vector<double>& y, const std::vector<bool>& active, const std::vector<double>& w,
                                bool constrained, double& g, double& lambda) const {
  const SiteSpace& space = energy_->space();
  const std::size_t n = space.size();
  std::vector<std::size_t> vars;
  for (std::size_t k = 0; k < n; ++k)
    if (active[k]) vars.push_back(k);
  const std::size_t p = vars.size(), rows = space.sites.size() + (constrained ? 1 : 0), size = p + rows;
  SiteEnergyAt at;
  energy_->at(y, true, at);
  g = at.g;
  if (!std::isfinite(g)) return false;
  std::vector<double> M, r, trial(n);
  bool moved = false;
  double previous_move = INFINITY;
  for (int step = 0; step < kSiteNewtonIterations; ++step) {
    std::vector<double> d;
    double stiffen = 0.0, predicted = 0.0;
    bool downhill = false;
    for (;;) {
      M.assign(size * size, 0.0);
      r.assign(size, 0.0);
      for (std::size_t i = 0; i < p; ++i) {
        const std::size_t k = vars[i];
        for (std::size_t j = 0; j < p; ++j) M[i * size + j] = at.hessian[k * n + vars[j]] * y[vars[j]];
        M[i * size + i] += stiffen * energy_->RT() * space.sites[space.lattice[k]];
        r[i] = -at.gradient[k];
        const std::size_t s = space.lattice[k];
        M[i * size + p + s] = 1.0, M[(p + s) * size + i] = y[k];
        if (constrained) M[i * size + p + rows - 1] = w[k], M[(p + rows - 1) * size + i] = w[k] * y[k];
      }
      for (std::size_t s = 0; s < space.sites.size(); ++s) {
        double sum = -1.0;
        bool any = false;
        for (std::size_t k = space.first[s]; k < space.first[s] + space.count[s]; ++k)
          if (active[k]) sum += y[k], any = true;
        r[p + s] = -sum;
        if (!any) M[(p + s) * size + p + s] = 1.0;  // no fraction left: the row says nothing
      }
      if (constrained) r[p + rows - 1] = -dot(w, y);
      if (!solve(M, r, size)) return moved;
      d.assign(r.begin(), r.begin() + std::ptrdiff_t(p));
      for (std::size_t i = 0; i < p; ++i) d[i] *= y[vars[i]];
      double curvature = 0.0, slope = 0.0;
      for (std::size_t i = 0; i < p; ++i) {
        slope += at.gradient[vars[i]] * d[i];
        for (std::size_t j = 0; j < p; ++j) curvature += d[i] * at.hessian[vars[i] * n + vars[j]] * d[j];
      }
      // A slope within the rounding of g says nothing of the direction:
      // stiffening then would only shift the multipliers.
      const bool noise = std::abs(slope) <= kSiteEnergyRounding * (std::abs(g) + energy_->RT());
      // A descent along which g curves down (a start between two orderings)
      // is followed as far as g keeps falling, not in steps shrunk by the
      // stiffening.
      downhill = curvature <= 0.0 && slope < 0.0 && stiffen > 0.0;
      if ((curvature > 0.0 && slope <= 0.0) || noise || downhill || stiffen > kSiteMostStiffening) {
        lambda = constrained ? -r[p + rows - 1] : 0.0;
        predicted = slope;
        break;
      }
      stiffen = stiffen == 0.0 ? 1.0 : 10.0 * stiffen;
    }
    double alpha = 1.0, largest = 0.0, farthest = INFINITY;
    // A fraction too small to change g beyond its rounding is left out of
    // the test: its relative steps are noise, and neither G nor G′ (the
    // multipliers, set by the larger fractions) feel it.
    const double felt = kSiteEnergyRounding * (std::abs(g) + energy_->RT());
    for (std::size_t i = 0; i < p; ++i) {
      const std::size_t k = vars[i];
      if (d[i] < 0.0 && y[k] >= kSiteLogarithmicBelow) farthest = std::min(farthest, kSiteBoundaryShare * y[k] / -d[i]);
      if (energy_->RT() * y[k] * (1.0 - std::log(y[k])) > felt) largest = std::max(largest, std::abs(d[i]) / y[k]);
    }
    alpha = std::min(alpha, farthest);
    // A step whose predicted fall is within the rounding of g is taken
    // whole: g cannot tell it from noise, but the fractions it moves can
    // be far below the rounding of the others.
    const bool rounding = -predicted <= kSiteEnergyRounding * (std::abs(g) + energy_->RT());
    const double move = largest * alpha;
    if (move <= kSiteRelativeStep || (rounding && move < kSiteStalled && move > kStallRatio * previous_move))
      return true;
    previous_move = move;
    SiteEnergyAt next;
    bool taken = false;
    // A small fraction falls by its logarithm, in which its entropy, the
    // larger part of its energy, is linear: the step lands where the
    // entropy and the rest balance, and never at or below 0. (One that rises
    // rises by Δy: e^(Δy/y) could take it past 1 before the others fall.)
    const auto step_to = [&](double share, std::vector<double>& to) {
      to = y;
      bool curved = false;
      for (std::size_t i = 0; i < p; ++i) {
        const std::size_t k = vars[i];
        if (d[i] < 0.0 && y[k] < kSiteLogarithmicBelow) {
          to[k] = std::max(y[k] * std::exp(std::max(share * d[i] / y[k], -kSiteMostLogarithmicFall)),
                           std::numeric_limits<double>::min());
          curved = true;
        } else {
          to[k] = y[k] + share * d[i];
        }
      }
      if (curved) back_onto_constraints(space, active, w, constrained, to);
    };
    for (int halving = 0; halving < kSiteHalvings; ++halving, alpha *= 0.5) {
      step_to(alpha, trial);
      if (!on_sublattices(space, trial)) continue;
      energy_->at(trial, true, next);
      if (next.g <= g || (rounding && std::isfinite(next.g))) {
        taken = true;
        break;
      }
    }
    // Along a downward curve the whole step is the least g can fall by:
    // doubled while g keeps falling and every fraction stays inside.
    if (taken && downhill && alpha == std::min(1.0, farthest)) {
      SiteEnergyAt further;
      std::vector<double> beyond(n);
      for (int doubling = 0; doubling < kSiteHalvings && 2.0 * alpha <= farthest; ++doubling) {
        step_to(2.0 * alpha, beyond);
        if (!on_sublattices(space, beyond)) break;
        energy_->at(beyond, true, further);
        if (!(further.g < next.g)) break;
        alpha *= 2.0;
        trial.swap(beyond);
        std::swap(next, further);
      }
    }
    if (!taken) return moved;
    y.swap(trial);
    std::swap(at, next);
    g = at.g;
    moved = true;
  }
  return moved;
}

void SiteFractionSearch::derivatives_at(const std::vector<double>& y, const std::vector<bool>& active,
                                        const std::vector<double>& w, double lambda, SiteMinimum& m) const {
  const SiteSpace& space = energy_->space();
  const std::size_t n = space.size();
  std::vector<std::size_t> vars;
  for (std::size_t k = 0; k < n; ++k)
    if (active[k]) vars.push_back(k);
  const std::size_t p = vars.size(), rows = space.sites.size() + 1, size = p + rows;
  SiteEnergyAt at;
  energy_->at(y, true, at);
  std::vector<double> M(size * size, 0.0), r(size, 0.0);
  const double N = space.atoms(y);
  for (std::size_t i = 0; i < p; ++i) {
    const std::size_t k = vars[i];
    for (std::size_t j = 0; j < p; ++j) M[i * size + j] = at.hessian[k * n + vars[j]] * y[vars[j]];
    M[i * size + p + space.lattice[k]] = 1.0, M[(p + space.lattice[k]) * size + i] = y[k];
    M[i * size + size - 1] = w[k], M[(size - 1) * size + i] = w[k] * y[k];
    r[i] = -lambda * space.atoms_of(k);
  }
  for (std::size_t s = 0; s < space.sites.size(); ++s) {
    bool any = false;
    for (std::size_t k = space.first[s]; k < space.first[s] + space.count[s]; ++k) any = any || active[k];
    if (!any) M[(p + s) * size + p + s] = 1.0;
  }
  r[size - 1] = N;
  m.G_x = lambda * N;
  if (!solve(M, r, size)) {
    m.G_xx = NAN;
    return;
  }
  // r holds y′ (each over its y) and −ν′; λ′ = −(the last).
  double along = 0.0;
  for (std::size_t i = 0; i < p; ++i) along += space.atoms_of(vars[i]) * y[vars[i]] * r[i];
  m.G_xx = -r[size - 1] * N + lambda * along;
}

SiteMinimum SiteFractionSearch::minimum(double x, double one_minus_x, bool derivatives) const {
  const SiteSpace& space = energy_->space();
  const std::size_t n = space.size();
  const std::vector<double> w = weights(space, x, one_minus_x);
  const std::vector<double> lower = end_point(space, w, true), upper = end_point(space, w, false);
  const double c_lo = dot(w, lower), c_hi = dot(w, upper);
  double sites = 0.0;
  for (double a : space.sites) sites += a;
  SiteMinimum result;
  if (c_lo > kOutsideTheLine * sites || c_hi < -kOutsideTheLine * sites) {
    result.outside = true;
    result.G = INFINITY;
    return result;
  }
  // At an end of the range only the end's own fractions take part.
  if (c_lo >= 0.0 || c_hi <= 0.0) {
    std::vector<double> y = c_lo >= 0.0 ? lower : upper;
    std::vector<bool> active(n);
    for (std::size_t k = 0; k < n; ++k) active[k] = y[k] > 0.0;
    double g = 0.0, lambda = 0.0;
    newton(y, active, w, false, g, lambda);
    SiteEnergyAt at;
    energy_->at(y, false, at);
    result.G = at.g, result.G_T = at.g_T, result.y = y;
    result.G_x = c_lo >= 0.0 ? -INFINITY : INFINITY;
    result.G_xx = INFINITY;
    return result;
  }
  const std::vector<bool> active(n, true);
  struct Found {
    std::vector<double> y;
    double g = INFINITY, lambda = 0.0;
  } best;
  const auto try_from = [&](std::vector<double> y) {
    onto_constraint(y, w, lower, upper);
    Found f{std::move(y)};
    newton(f.y, active, w, true, f.g, f.lambda);
    if (f.g < best.g) best = std::move(f);
  };
  if (last_) try_from(*last_);
  if (!convex_ || !std::isfinite(best.g)) {
    if (!sampled_) sample();
    // The samples nearest in x, those below the minimum found first.
    const auto at =
        std::lower_bound(starts_.begin(), starts_.end(), x, [](const Start& s, double value) { return s.x < value; });
    const std::ptrdiff_t centre = at - starts_.begin();
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, centre - kSiteWindow / 2);
    const std::ptrdiff_t to = std::min<std::ptrdiff_t>(std::ptrdiff_t(starts_.size()), from + kSiteWindow);
    std::vector<Start> near(starts_.begin() + from, starts_.begin() + to);
    const double slope = std::isfinite(best.g) ? best.lambda * space.atoms(best.y) : 0.0;
    for (Start& s : near) s.g -= slope * (s.x - x);
    std::sort(near.begin(), near.end(), [](const Start& a, const Start& b) { return a.g < b.g; });
    int tried = 0;
    for (const Start& s : near) {
      if (tried == kSiteTries) break;
      if (std::isfinite(best.g) && s.g >= best.g - kSiteBelowFound * energy_->RT()) break;
      ++tried;
      try_from(
          std::vector<double>(samples_.begin() + std::ptrdiff_t(s.at), samples_.begin() + std::ptrdiff_t(s.at + n)));
    }
  }
  if (!std::isfinite(best.g)) {
    result.G = INFINITY;
    return result;
  }
  last_ = best.y;
  SiteEnergyAt at;
  energy_->at(best.y, false, at);
  result.G = at.g, result.G_T = at.g_T;
  result.G_x = result.G_xx = NAN;
  if (derivatives) derivatives_at(best.y, active, w, best.lambda, result);
  result.y = std::move(best.y);
  return result;
}

}  // namespace equilibrium
