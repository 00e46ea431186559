#include "equilibrium/site_fraction_minimum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include <boost/math/tools/toms748_solve.hpp>

#include "equilibrium/site_fractions.h"
#include "equilibrium/tolerances.h"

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
// no minimum; any other is halved. The least f among the roots is the global
// minimum, not a local one. Where f is convex along every line of the
// temperature, Newton's method from the previous root is tried first.
// Special cases: x outside the phase's range (beyond kOutsideTheLine of N) is
// reported as outside; a line of one point (a corner of the square) is that
// point; a slope that is not a number keeps both ends of its interval as
// candidates; an interval narrower than kNarrowestSiteInterval is not halved further.
// Accuracy: roots to the last bit or two of u (TOMS 748 to 52 bits, Newton's
// method to 1e-8 relative, whose next step squares that error); site
// fractions down to 1e-300 keep their relative accuracy.

namespace equilibrium {

namespace {

// e^−700 ≈ 1e-304: a fraction that small is still a normal double.
constexpr double kEndOfLine = 700.0;
constexpr int kNewtonSteps = 8;
// TOMS 748's budget and its tolerance, in bits of the 53 a double holds.
constexpr std::uintmax_t kToms748Iterations = 200;
constexpr int kToms748Bits = 52;
// Intervals of u the branch and bound may examine in all; far more than any
// assessed phase needs (a few hundred).
constexpr int kIntervalBudget = 100000;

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
    if (C - a2 > 0.0)
      t_lo = (C - a2) / a1, y2_lo = 1.0, c2_lo = 0.0, c1_lo = Cc / a1;
    else
      t_lo = 0.0, c1_lo = 1.0, y2_lo = C / a2, c2_lo = (Cc - a1) / a2;
    if (C < a1)
      t_hi = C / a1, y2_hi = 0.0, c2_hi = 1.0, c1_hi = (Cc - a2) / a1;
    else
      t_hi = 1.0, c1_hi = 0.0, y2_hi = (C - a1) / a2, c2_hi = Cc / a2;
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

// The minimisation along one line at one temperature, in its three steps:
// Newton's method from the previous root where convexity certifies it, else
// branch and bound for every rising root of f′, then the least f among them.
class LineSearch {
 public:
  LineSearch(const SiteFractionProblem& problem, const Line& line, double C, double& last_root)
      : line_(line),
        k_(line.k),
        a1_(problem.a1),
        a2_(problem.a2),
        RT_(problem.RT),
        G_(*problem.G),
        last_root_(last_root) {
    // P along the line, in powers of y1: Σ c_ij·t^i·(α − k·t)^j, its
    // coefficients polynomials in α formed once per temperature. Its slope is
    // the derivative of P along the line, P₁ − k·P₂.
    const std::vector<std::vector<double>>& along = *problem.along;
    const double alpha = std::max(C, 0.0) / a2_;
    Series series = Series::zero(std::max<std::size_t>(1, along.size()));
    for (std::size_t i = 0; i < along.size(); ++i)
      for (std::size_t e = along[i].size(); e-- > 0;) series.a[i] = series.a[i] * alpha + along[i][e];
    along_1_ = series.derivative();
    along_2_ = along_1_.derivative();
  }

  // Where f is convex along every line of this temperature, a point where
  // f′ = 0 is the global minimum on its line, however it was found. This is
  // the common case, and it allocates nothing.
  std::optional<double> certified_root() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Bracket whole{-kEndOfLine, kEndOfLine, nan, nan};
    if (const std::optional<double> root = newton(std::clamp(last_root_, -kEndOfLine, kEndOfLine), whole))
      return last_root_ = *root;
    return std::nullopt;
  }

  // Every u where f may have its minimum: the rising roots of f′, and both
  // ends of any interval where the slope could not be judged.
  std::vector<double> candidates() {
    std::vector<double> candidates;
    std::vector<std::pair<double, double>> intervals{{-kEndOfLine, kEndOfLine}};
    for (int budget = kIntervalBudget; !intervals.empty() && budget > 0; --budget) {
      const auto [ua, ub] = intervals.back();
      intervals.pop_back();
      const Line::Point A = line_.at(ua), B = line_.at(ub);
      const double middle = 0.5 * (A.y1 + B.y1), radius = 0.5 * std::abs(B.y1 - A.y1);
      const auto [P1_lo, P1_hi] = along_1_.shifted(middle).bounds(radius);
      if (entropy_slope(A) + P1_lo > 0.0 || entropy_slope(B) + P1_hi < 0.0) continue;
      const auto [P2_lo, P2_hi] = along_2_.shifted(middle).bounds(radius);
      const auto h1 = inverse_variance_bounds(A.y1, B.y1);
      const auto h2 = inverse_variance_bounds(std::min(A.y2, B.y2), std::max(A.y2, B.y2));
      const double E2_lo = RT_ * a1_ * (h1.first + k_ * h2.first);
      const double E2_hi = RT_ * a1_ * (h1.second + k_ * h2.second);
      if (E2_lo + P2_lo > 0.0) {  // f′ rises: at most one root
        rising_interval(ua, ub, A, B, candidates);
        continue;
      }
      if (E2_hi + P2_hi < 0.0) continue;  // f′ falls: a maximum at most
      if (ub - ua < kNarrowestSiteInterval) {
        candidates.push_back(ua);
        candidates.push_back(ub);
        continue;
      }
      const double um = 0.5 * (ua + ub);
      intervals.push_back({ua, um});
      intervals.push_back({um, ub});
    }
    return candidates;
  }

  double least_energy(const std::vector<double>& candidates) const {
    double best_u = candidates.front();
    if (candidates.size() > 1) {
      double best = energy(line_.at(best_u));
      for (double u : candidates)
        if (const double f = energy(line_.at(u)); f < best) best = f, best_u = u;
    }
    return best_u;
  }

 private:
  struct Bracket {
    double lo, hi, f_lo, f_hi;
  };

  // One logarithm of the fractions' ratio where it is a normal number, four
  // where it would overflow or vanish.
  double entropy_slope(const Line::Point& q) const {
    const double ratio = (q.y1 / q.c1) * (q.c2 / q.y2);
    return RT_ * a1_ *
           (std::isnormal(ratio) ? std::log(ratio) : std::log(q.y1) - std::log(q.c1) - std::log(q.y2) + std::log(q.c2));
  }
  double energy(const Line::Point& q) const {
    return G_.value(q.y1, q.y2) + RT_ * (a1_ * mixing_entropy(q.y1, q.c1) + a2_ * mixing_entropy(q.y2, q.c2));
  }
  double slope(const Line::Point& q) const { return along_1_.at(q.y1) + entropy_slope(q); }
  // f′ in u, by the chain rule.
  double slope_in_u(const Line::Point& q) const {
    return (along_2_.at(q.y1) + RT_ * a1_ * (1.0 / (q.y1 * q.c1) + k_ / (q.y2 * q.c2))) * q.dt_du;
  }

  // Newton's method on f′ from u inside a bracket that it narrows: the root
  // where the steps converge, nothing where one would leave the bracket.
  std::optional<double> newton(double u, Bracket& b) const {
    for (int step = 0; step < kNewtonSteps; ++step) {
      const Line::Point q = line_.at(u);
      const double f = slope(q);
      if (!std::isfinite(f)) break;
      if (f == 0.0) return u;
      if (f < 0.0)
        b.lo = u, b.f_lo = f;
      else
        b.hi = u, b.f_hi = f;
      const double next = u - f / slope_in_u(q);
      if (!(next > b.lo && next < b.hi)) break;
      if (std::abs(next - u) <= kSiteNewtonStep * std::max(1.0, std::abs(u))) return next;
      u = next;
    }
    return std::nullopt;
  }

  // The one root of f′ on [ua, ub], where f′ is known to rise from fa < 0 to
  // fb > 0: Newton's method from the root found at the previous x, then
  // TOMS 748 on what is left of the bracket. Any method that keeps a bracket
  // finds the same root, as there is only one.
  std::optional<double> rising_root(double ua, double ub, double fa, double fb) {
    Bracket b{ua, ub, fa, fb};
    if (last_root_ > ua && last_root_ < ub)
      if (const std::optional<double> root = newton(last_root_, b)) return last_root_ = *root;
    std::uintmax_t iterations = kToms748Iterations;
    try {
      const auto root =
          boost::math::tools::toms748_solve([&](double u) { return slope(line_.at(u)); }, b.lo, b.hi, b.f_lo, b.f_hi,
                                            boost::math::tools::eps_tolerance<double>(kToms748Bits), iterations);
      return last_root_ = 0.5 * (root.first + root.second);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  // An interval where f′ rises holds at most one root: its candidate, or
  // both ends where the slope is not a number (parameters beyond range).
  void rising_interval(double ua, double ub, const Line::Point& A, const Line::Point& B,
                       std::vector<double>& candidates) {
    const double fa = slope(A), fb = slope(B);
    if (!std::isfinite(fa) || !std::isfinite(fb)) {
      candidates.push_back(std::isfinite(fa) ? ub : ua);
      return;
    }
    if (fa == 0.0)
      candidates.push_back(ua);
    else if (fb == 0.0)
      candidates.push_back(ub);
    else if (fa < 0.0 && fb > 0.0) {
      if (const std::optional<double> root = rising_root(ua, ub, fa, fb)) {
        candidates.push_back(*root);
      } else {
        candidates.push_back(ua);
        candidates.push_back(ub);
      }
    }
  }

  const Line& line_;
  const double k_, a1_, a2_, RT_;
  const Polynomial2& G_;
  Series along_1_, along_2_;
  double& last_root_;
};

}  // namespace

LineMinimum minimise_site_fractions(const SiteFractionProblem& problem, double x, double one_minus_x,
                                    double& last_root) {
  const double N = problem.atoms;
  const double C = N * x - problem.fixed_B;
  const double Cc = N * one_minus_x - problem.fixed_A;
  if (C < -kOutsideTheLine * N || Cc < -kOutsideTheLine * N) return {.outside = true};
  const Line line(problem.a1, problem.a2, std::max(C, 0.0), std::max(Cc, 0.0));
  const auto found = [&](double u) -> LineMinimum {
    const Line::Point q = line.at(u);
    return {q.y1, q.c1, q.y2, q.c2, line.L > 0.0, false};
  };
  LineSearch search(problem, line, C, last_root);
  if (line.L > 0.0 && problem.convex_along_lines && std::isfinite(last_root))
    if (const std::optional<double> root = search.certified_root()) return found(*root);
  std::vector<double> candidates;
  if (line.L > 0.0) candidates = search.candidates();
  if (candidates.empty()) candidates = {-kEndOfLine, kEndOfLine};  // a line of one point
  return found(search.least_energy(candidates));
}

}  // namespace equilibrium
