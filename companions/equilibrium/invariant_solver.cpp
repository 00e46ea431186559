#include "equilibrium/invariant_solver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "equilibrium/invariant_kind.h"
#include "equilibrium/phase_curve.h"
#include "equilibrium/span_logit.h"
#include "equilibrium/tolerances.h"

namespace equilibrium {

namespace {

constexpr int kMaxSteps = 200;

// A step in x (or 1e-4 of a step in K) below 1e-14, or one below 1e-9 that no
// longer shrinks: the rounding of the residuals is reached.
bool converged(double step, double previous) {
  return step < kInvariantConverged || (step < kInvariantStalled && step > kStallRatio * previous);
}

// Solves a·s = r for a small dense system by Gaussian elimination with
// partial pivoting; false when a pivot vanishes.
template <std::size_t N>
bool solve_linear(std::array<std::array<double, N>, N> a, std::array<double, N> r, std::array<double, N>& s) {
  for (std::size_t col = 0; col < N; ++col) {
    std::size_t pivot = col;
    for (std::size_t row = col + 1; row < N; ++row)
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    if (!(std::fabs(a[pivot][col]) > 0.0)) return false;
    std::swap(a[pivot], a[col]);
    std::swap(r[pivot], r[col]);
    for (std::size_t row = col + 1; row < N; ++row) {
      const double f = a[row][col] / a[col][col];
      for (std::size_t k = col; k < N; ++k) a[row][k] -= f * a[col][k];
      r[row] -= f * r[col];
    }
  }
  for (std::size_t col = N; col-- > 0;) {
    double sum = r[col];
    for (std::size_t k = col + 1; k < N; ++k) sum -= a[col][k] * s[k];
    s[col] = sum / a[col][col];
    if (!std::isfinite(s[col])) return false;
  }
  return true;
}

// Newton's method on two equations in (T, x), x kept inside (0, 1): the
// residuals and their derivatives come from `evaluate`.
template <typename Evaluate>
std::optional<PointInTx> newton_in_T_x(double T, double x, Evaluate evaluate) {
  double previous = 1.0;
  for (int step = 0; step < kMaxSteps; ++step) {
    std::array<std::array<double, 2>, 2> jacobian{};
    std::array<double, 2> residual{};
    evaluate(T, Composition::from_x(x), residual, jacobian);
    std::array<double, 2> delta{};
    if (!solve_linear<2>(jacobian, {-residual[0], -residual[1]}, delta)) return std::nullopt;
    double dT = std::clamp(delta[0], -50.0, 50.0);
    double dx = delta[1];
    if (x + dx <= 0.0) dx = -0.5 * x;
    if (x + dx >= 1.0) dx = 0.5 * (1.0 - x);
    T += dT;
    x += dx;
    if (!std::isfinite(T)) return std::nullopt;
    const double size = std::max(std::fabs(dT) * kKelvinInX, std::fabs(dx));
    if (converged(size, previous)) return PointInTx{T, x};
    previous = size;
  }
  return std::nullopt;
}

}  // namespace

// Method: Newton's method in (T, u1, u2, u3), u the logit of each
// composition. The residuals are μA and μB of the first and third phase less
// those of the second; dμA/du = −x·S, dμB/du = (1−x)·S with S = x(1−x)·G″,
// and d/dT is the same expression formed with the temperature coefficients,
// since every term is linear in T at fixed x. Steps are cut to 50 K and 2 in u.
// A compound is a point x_p, and its stiff parabola's tangent is off it by up
// to 1e-8 (past the end of the range for a pure solid, where no logit
// reaches): as an outer phase its two rows are replaced by the middle
// phase's line at x_p, (1−x_p)·μA + x_p·μB, equal to its G, and its own
// composition held. A compound in the middle is solved on its parabola and
// given at its point. Only a whole Newton step counts for convergence: a cut
// one is small because it was cut. A phase whose span stops short of x = 0
// or 1 moves in the logit within its span (span_logit.h), and an outer one
// that comes within a rounding of such an end is held there as a compound.
// Accuracy: iterates until T moves by less than 1e-10 K and every composition
// by less than 1e-14, or the steps stop shrinking at the residuals' rounding
// (below 1e-5 K and 1e-9).
std::optional<ThreePhasePoint> solve_three_phase(const PhaseModels& models, const std::array<int, 3>& phases, double T,
                                                 const std::array<double, 3>& x) {
  std::array<double, 3> u{};
  // A start that rounded to a pure component (a phase that hardly dissolves
  // the other) begins as far out as a double can tell from it.
  constexpr double kOuterLogit = 37.0;
  // The composition of each phase that is a point, if it is one, and the
  // span each moves in.
  std::array<std::optional<double>, 3> compound_at{};
  std::vector<SpanLogit> spans;
  for (int k = 0; k < 3; ++k) {
    const std::unique_ptr<const PhaseCurve> curve = models[phases[k]]->curve_at(T);
    compound_at[std::size_t(k)] = curve->point();
    spans.emplace_back(*curve);
  }
  for (int k = 0; k < 3; ++k) {
    if (!(x[k] >= 0.0 && x[k] <= 1.0)) return std::nullopt;
    if (spans[k].whole())
      u[k] = x[k] == 0.0 ? -kOuterLogit : x[k] == 1.0 ? kOuterLogit : Composition::from_x(x[k]).logit();
    else
      u[k] = spans[k].of(Composition::from_x(spans[k].inside(x[k])));
  }
  // A step in u is a relative step of the minor fraction, which counts near
  // an end where every curve keeps it (PhaseCurve::keeps_minor_fraction).
  double relative_weight = kMinorFractionWeight;
  for (int k = 0; k < 3; ++k)
    if (!models[phases[k]]->keeps_minor_fraction()) relative_weight = 0.0;
  double previous = 1.0;
  for (int step = 0; step < kMaxSteps; ++step) {
    std::array<Composition, 3> c;
    std::array<std::unique_ptr<const PhaseCurve>, 3> at, slope;
    for (int k = 0; k < 3; ++k) {
      c[k] = spans[k].at(u[k]);
      at[k] = models[phases[k]]->curve_at(T);
      slope[k] = models[phases[k]]->slope_at(T);
    }
    std::array<double, 3> S{}, muA{}, muB{}, muA_T{}, muB_T{};
    for (int k = 0; k < 3; ++k) {
      S[k] = spans[k].curvature(*at[k], c[k]);
      muA[k] = at[k]->mu_A(c[k]);
      muB[k] = at[k]->mu_B(c[k]);
      muA_T[k] = slope[k]->mu_A(c[k]);
      muB_T[k] = slope[k]->mu_B(c[k]);
    }
    std::array<std::array<double, 4>, 4> J{};
    std::array<double, 4> r{};
    for (int side = 0; side < 2; ++side) {
      const int k = side == 0 ? 0 : 2;
      const std::size_t row = std::size_t(2 * side);
      if (compound_at[k]) {
        const double x_p = *compound_at[k];
        const Composition held = Composition::from_x(x_p);
        // Without the weight that vanishes, so that a point at an end asks
        // only its own element's potential, finite there.
        const auto line = [x_p](double mu_A, double mu_B) {
          return x_p == 1.0 ? mu_B : x_p == 0.0 ? mu_A : (1.0 - x_p) * mu_A + x_p * mu_B;
        };
        r[row] = -(line(muA[1], muB[1]) - at[k]->G(held));
        const double rise = x_p == 1.0 ? c[1].y : x_p == 0.0 ? -c[1].x : x_p - c[1].x;
        J[row] = {line(muA_T[1], muB_T[1]) - slope[k]->G(held), 0.0, rise * S[1], 0.0};
        r[row + 1] = 0.0;
        J[row + 1] = {};
        J[row + 1][std::size_t(k + 1)] = 1.0;
        continue;
      }
      r[row] = -(muA[k] - muA[1]);
      r[row + 1] = -(muB[k] - muB[1]);
      J[row] = {muA_T[k] - muA_T[1], 0.0, c[1].x * S[1], 0.0};
      J[row + 1] = {muB_T[k] - muB_T[1], 0.0, -c[1].y * S[1], 0.0};
      J[row][std::size_t(k + 1)] = -c[k].x * S[k];
      J[row + 1][std::size_t(k + 1)] = c[k].y * S[k];
    }
    std::array<double, 4> delta{};
    if (!solve_linear<4>(J, r, delta)) return std::nullopt;
    double scale = 1.0;
    if (std::fabs(delta[0]) > 50.0) scale = 50.0 / std::fabs(delta[0]);
    for (int k = 1; k < 4; ++k)
      if (std::fabs(delta[k]) * scale > 2.0) scale = 2.0 / std::fabs(delta[k]);
    T += scale * delta[0];
    double moved = 0.0;
    for (int k = 0; k < 3; ++k) {
      u[k] += scale * delta[k + 1];
      const double next = spans[k].at(u[k]).x;
      moved = std::max({moved, std::fabs(next - c[k].x), relative_weight * std::fabs(scale * delta[k + 1])});
      // An outer phase that reached an inner end of its span, where its
      // minor site fraction rounded away, is held there as a compound is.
      if (k != 1 && !compound_at[k] && spans[k].at_inner_end(next)) compound_at[k] = spans[k].end(next);
    }
    if (!std::isfinite(T)) return std::nullopt;
    const double size = std::max(std::fabs(scale * delta[0]) * kKelvinInX, moved);
    const bool done = scale == 1.0 && converged(size, previous);
    previous = size;
    if (done) {
      ThreePhasePoint point{T, {}};
      for (int k = 0; k < 3; ++k) {
        const Composition solved = compound_at[k] ? Composition::from_x(*compound_at[k]) : spans[k].at(u[k]);
        point.x[k] = solved.x;
        point.y[k] = solved.y;
      }
      return point;
    }
  }
  return std::nullopt;
}

// Method: Newton's method in (T, x) on G″ = 0 and G‴ = 0, with G⁗ and the
// temperature derivatives (G″ and G‴ formed with the temperature
// coefficients) as the Jacobian. Accuracy: to 1e-10 K and 1e-14 in x, or the
// residuals' rounding.
std::optional<PointInTx> solve_critical(const PhaseModel& phase, double T, double x) {
  return newton_in_T_x(
      T, x, [&](double t, const Composition& c, std::array<double, 2>& r, std::array<std::array<double, 2>, 2>& J) {
        const std::unique_ptr<const PhaseCurve> p_at = phase.curve_at(t), slope_at = phase.slope_at(t);
        const PhaseCurve &p = *p_at, &slope = *slope_at;
        r = {p.G_2(c), p.G_3(c)};
        J = {{{slope.G_2(c), p.G_3(c)}, {slope.G_3(c), p.G_4(c)}}};
      });
}

namespace {

struct Jump {
  double x = 0.0;   // on the concave side, within a rounding of the jump
  double G2 = 0.0;  // G″ there
};

// The jump of G″ within [lo, hi] next to its least sample, if it has one:
// bisected, each middle taken to the side whose value it is nearer, until
// the two sides are neighbouring doubles.
std::optional<Jump> jump_of_curvature(const PhaseCurve& p, double lo, double hi) {
  constexpr int kSamples = 64;
  std::array<double, kSamples + 1> x{}, g2{};
  int least = 0;
  for (int i = 0; i <= kSamples; ++i) {
    x[std::size_t(i)] = lo + (hi - lo) * i / kSamples;
    g2[std::size_t(i)] = p.G_2(Composition::from_x(x[std::size_t(i)]));
    if (!std::isfinite(g2[std::size_t(i)])) return std::nullopt;
    if (g2[std::size_t(i)] < g2[std::size_t(least)]) least = i;
  }
  const auto rise = [&](int i) { return i < 0 || i > kSamples ? 0.0 : g2[std::size_t(i)] - g2[std::size_t(least)]; };
  const int other = rise(least - 1) > rise(least + 1) ? least - 1 : least + 1;
  if (other < 0 || other > kSamples) return std::nullopt;
  double low = x[std::size_t(least)], high = x[std::size_t(other)];
  double g_low = g2[std::size_t(least)], g_high = g2[std::size_t(other)];
  for (int step = 0; step < 200; ++step) {
    const double middle = 0.5 * (low + high);
    if (middle == low || middle == high) break;
    const double g = p.G_2(Composition::from_x(middle));
    if (std::fabs(g - g_low) < std::fabs(g - g_high)) {
      low = middle;
      g_low = g;
    } else {
      high = middle;
      g_high = g;
    }
  }
  // A smooth G″ differs between neighbouring doubles by its rounding only.
  if (!(g_high - g_low > kJumpOfCurvature * (std::fabs(g_high) + std::fabs(g_low)))) return std::nullopt;
  return Jump{low, g_low};
}

}  // namespace

// Method: at each temperature the jump is found within a window about the
// gap (jump_of_curvature), and the secant method in T brings G″ on its
// concave side to 0; the window follows the jump. Accuracy: to 1e-10 K or
// the rounding of G″ (about 1e-10 of it), and the jump's composition to a
// double.
std::optional<PointInTx> solve_critical_at_a_jump(const PhaseModel& phase, double T_gap, double T_other, double x_a,
                                                  double x_b) {
  const double half = (x_b - x_a) + kJumpWindow;
  double centre = 0.5 * (x_a + x_b);
  const auto at = [&](double T) -> std::optional<Jump> {
    const auto curve = phase.curve_at(T);
    const auto jump = jump_of_curvature(*curve, std::max(centre - half, 0.0), std::min(centre + half, 1.0));
    if (jump) centre = jump->x;
    return jump;
  };
  double T0 = T_gap, T1 = T_other;
  std::optional<Jump> j0 = at(T0);
  if (!j0 || !(j0->G2 < 0.0)) return std::nullopt;
  std::optional<Jump> j1 = at(T1);
  if (!j1) return std::nullopt;
  double previous = 1.0;
  for (int step = 0; step < kMaxSteps; ++step) {
    if (j1->G2 == j0->G2) return std::nullopt;
    const double dT = std::clamp(-j1->G2 * (T1 - T0) / (j1->G2 - j0->G2), -50.0, 50.0);
    if (!std::isfinite(dT)) return std::nullopt;
    T0 = T1;
    j0 = j1;
    T1 += dT;
    j1 = at(T1);
    if (!j1) return std::nullopt;
    const double size = std::fabs(dT) * kKelvinInX;
    if (converged(size, previous)) return PointInTx{T1, j1->x};
    previous = size;
  }
  return std::nullopt;
}

namespace {

// Where G_a = G_b at the one composition x_p, by Newton's method in T alone.
std::optional<PointInTx> congruent_at(const PhaseModel& a, const PhaseModel& b, double T, double x_p) {
  const Composition held = Composition::from_x(x_p);
  double previous = 1.0;
  for (int step = 0; step < kMaxSteps; ++step) {
    const double difference = a.curve_at(T)->G(held) - b.curve_at(T)->G(held);
    const double slope = a.slope_at(T)->G(held) - b.slope_at(T)->G(held);
    const double dT = std::clamp(-difference / slope, -50.0, 50.0);
    if (!std::isfinite(dT)) return std::nullopt;
    T += dT;
    const double size = std::fabs(dT) * kKelvinInX;
    if (converged(size, previous)) return PointInTx{T, x_p};
    previous = size;
  }
  return std::nullopt;
}

}  // namespace

// Method: Newton's method in (T, x) on G_a − G_b = 0 and G_a′ − G_b′ = 0.
// At the solution the first equation's x-derivative vanishes, so its
// temperature derivative (the difference of the entropies) carries the step.
// Accuracy: to 1e-10 K and 1e-14 in x, or the residuals' rounding.
// A compound melts at its point: G_a = G_b there, Newton's method in T alone,
// and so does a phase whose span ends short of x = 0 or 1 where Newton's
// method in (T, x) runs past that end from a start near it.
std::optional<PointInTx> solve_congruent(const PhaseModel& a, const PhaseModel& b, double T, double x) {
  std::optional<double> point = a.curve_at(T)->point();
  if (!point) point = b.curve_at(T)->point();
  if (point) return congruent_at(a, b, T, *point);
  const auto found = newton_in_T_x(
      T, x, [&](double t, const Composition& c, std::array<double, 2>& r, std::array<std::array<double, 2>, 2>& J) {
        const std::unique_ptr<const PhaseCurve> a_at = a.curve_at(t), b_at = b.curve_at(t);
        const std::unique_ptr<const PhaseCurve> a_slope = a.slope_at(t), b_slope = b.slope_at(t);
        const PhaseCurve &pa = *a_at, &pb = *b_at, &slope_a = *a_slope, &slope_b = *b_slope;
        r = {pa.G(c) - pb.G(c), pa.G_1(c) - pb.G_1(c)};
        J = {{{slope_a.G(c) - slope_b.G(c), r[1]}, {slope_a.G_1(c) - slope_b.G_1(c), pa.G_2(c) - pb.G_2(c)}}};
      });
  if (found) return found;
  // A phase that keeps its composition within a rounding of an inner end of
  // its span ((A)2(A,B)1 at x = 1/3) melts there as a compound would; the
  // Newton steps above fail on its infinite slope past the end.
  for (const PhaseModel* phase : {&a, &b}) {
    const SpanLogit span(*phase->curve_at(T));
    if (span.whole()) continue;
    const double end = span.end(x);
    if (std::fabs(x - end) < kCongruentNearEnd * (span.hi - span.lo)) return congruent_at(a, b, T, end);
  }
  return std::nullopt;
}

namespace {

struct PureTransition {
  double T;
  int end;  // 0 for pure A, 1 for pure B
  std::size_t from_phase, to_phase;
};

}  // namespace

// Phases whose range stops short of the end have G = +∞ there: never lowest.
std::size_t lowest_at_end(const PhaseModels& models, int end, double T) {
  const Composition c = Composition::from_x(end == 0 ? 0.0 : 1.0);
  std::size_t lowest = 0;
  double least = std::numeric_limits<double>::infinity();
  for (std::size_t p = 0; p < models.size(); ++p) {
    const double g = models[p]->curve_at(T)->G(c);
    if (g < least) {
      least = g;
      lowest = p;
    }
  }
  return lowest;
}

namespace {

// Method, for a database's phases, whose pure energies are no lines: the
// lowest phase at each end sampled every kelvin (and at both limits), each
// change bisected to 1e-9 K. Two changes within one kelvin of each other can
// be missed; no assessed element has two so close.
std::vector<PureTransition> sampled_transitions(const PhaseModels& models, double from, double to) {
  std::vector<PureTransition> found;
  for (int end = 0; end < 2; ++end) {
    double T = from;
    std::size_t current = lowest_at_end(models, end, T);
    while (T < to) {
      const double next_T = std::min(to, std::floor(T) + 1.0);
      const std::size_t next = lowest_at_end(models, end, next_T);
      if (next != current) {
        double lo = T, hi = next_T;
        while (hi - lo > kPureTransitionBracket) {
          const double mid = 0.5 * (lo + hi);
          (lowest_at_end(models, end, mid) == current ? lo : hi) = mid;
        }
        found.push_back({0.5 * (lo + hi), end, current, next});
      }
      current = next;
      T = next_T;
    }
  }
  return found;
}

// Method: the lowest of the lines a + b·T at one end is followed up in T from
// `from`: the next line to cross it from above is the one with the smallest
// crossing temperature past the current one. Lines that coincide are one.
std::vector<PureTransition> transitions(const PhaseModels& models, double from, double to) {
  std::vector<LinearEnds> ends;
  for (const auto& model : models) {
    const std::optional<LinearEnds> linear = model->linear_ends();
    if (!linear) return sampled_transitions(models, from, to);
    ends.push_back(*linear);
  }
  std::vector<PureTransition> found;
  const std::size_t n = models.size();
  if (n == 0 || !(to >= from)) return found;
  for (int end = 0; end < 2; ++end) {
    const auto line = [&](std::size_t p) -> const Linear& { return end == 0 ? ends[p].A : ends[p].B; };
    // Of phases equal at the end, the one that stays lower inside is the one
    // stable there: the slope of G − R·T·x·ln x (at A) as x leaves the end,
    // GB − GA + Ω(0), or its mirror at B.
    const auto inner = [&](std::size_t p, double T) { return models[p]->leaving_slope(end, T); };
    const auto lower = [&](std::size_t p, std::size_t q, double T) {
      const double gp = line(p).at(T), gq = line(q).at(T);
      return gp < gq || (gp == gq && inner(p, T) < inner(q, T));
    };
    std::size_t current = 0;
    for (std::size_t p = 1; p < n; ++p)
      if (lower(p, current, from)) current = p;
    double T = from;
    for (std::size_t guard = 0; guard < n; ++guard) {
      double next_T = std::numeric_limits<double>::infinity();
      std::size_t next = current;
      for (std::size_t p = 0; p < n; ++p) {
        if (p == current || !(line(p).b < line(current).b)) continue;
        const double crossing = (line(p).a - line(current).a) / (line(current).b - line(p).b);
        if (crossing > T && (crossing < next_T || (crossing == next_T && inner(p, crossing) < inner(next, crossing)))) {
          next_T = crossing;
          next = p;
        }
      }
      if (next == current || next_T > to) break;
      found.push_back({next_T, end, current, next});
      current = next;
      T = next_T;
    }
  }
  return found;
}

}  // namespace

std::vector<Invariant> melting_points(const PhaseModels& models, double from, double to) {
  std::vector<Invariant> found;
  for (const PureTransition& t : transitions(models, from, to)) {
    const bool solid_below = !models[t.from_phase]->liquid();
    if (!solid_below) continue;
    const double x = t.end == 0 ? 0.0 : 1.0;
    Invariant invariant{t.T, InvariantKind::Unsolved, {int(t.from_phase) + 1, int(t.to_phase) + 1}, {x, x}};
    invariant.kind = invariant_kind(models, invariant.phases, invariant.compositions);
    found.push_back(std::move(invariant));
  }
  return found;
}

std::vector<double> pure_transitions(const PhaseModels& models, double from, double to) {
  std::vector<double> found;
  for (const PureTransition& t : transitions(models, from, to)) found.push_back(t.T);
  return found;
}

}  // namespace equilibrium
