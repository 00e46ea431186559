#include "equilibrium/lower_envelope.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "equilibrium/answer_file_phase.h"
#include "equilibrium/common_tangent.h"
#include "equilibrium/tolerances.h"

// Method, at one temperature:
// 1. Sample every phase on one composition grid: 999 even steps, and quarter
//    decades from 1e-15 to 1e-3 at both ends, with the hints added. Every
//    energy is taken less one common line (the lowest pure energies of A and
//    B), which changes no tangent and keeps the hull's sums small.
// 2. The lower convex hull of the lowest energy at each composition (monotone
//    chain). Between two neighbouring vertices lies one phase's own curve, a
//    two-phase segment (two phases, or one phase on both sides of a gap,
//    whose curve bulges above the chord between them), or nothing new.
// 3. Each two-phase segment is refined by Newton's method on equal chemical
//    potentials (common_tangent.h), starting from its two vertices.
// 4. The envelope so assembled is checked against every phase: at each local
//    minimum of a phase's height above the envelope on the grid, Newton's
//    method finds the true minimum between the neighbouring samples. A phase
//    that dips below the envelope between samples (a field narrower than the
//    grid spacing), a refined tangent that left its vertices' neighbourhood,
//    or two segments out of order add their compositions to the grid, and
//    steps 2 to 4 run again, at most four times in all.
// 5. A gap followed from a neighbouring temperature that the first round
//    did not find is solved at T by its common tangent, continued from its
//    own temperature in steps that halve where one fails, and its ends and
//    their middle join the samples: a gap near its top can be narrower than
//    the grid (one bounded by a jump of G″ where a Curie temperature equals
//    T) while its tangent still solves.
// Special cases: no phase gives an empty envelope; one phase without a gap
// gives that phase alone; a segment whose refinement fails keeps its hull
// vertices (good to a grid spacing) and is marked as not refined.
// Accuracy: refined compositions to about 1e-15; a dip shallower than the
// energy tolerance (1e-9 of the largest energy in play: of the phases that
// come that close to the lowest somewhere) counts as touching.

namespace equilibrium {

namespace {

constexpr int kEvenIntervals = 1000;
constexpr int kRounds = 4;
constexpr std::size_t kMaxTroublePerRound = 64;

std::vector<Composition> make_grid() {
  std::vector<Composition> grid;
  for (int quarter = -60; quarter < -12; ++quarter) {
    const double x = std::pow(10.0, quarter / 4.0);
    const double u = std::log(x) - std::log1p(-x);
    grid.push_back(Composition::from_logit(u));
    grid.push_back(Composition::from_logit(-u));
  }
  for (int i = 1; i < kEvenIntervals; ++i) grid.push_back(Composition::from_x(i / double(kEvenIntervals)));
  std::sort(grid.begin(), grid.end(), [](const Composition& a, const Composition& b) { return a.x < b.x; });
  return grid;
}

// A gap's two ends, which Newton's method may reach in either order.
void swap_ends(TangentPair& pair) {
  std::swap(pair.x_a, pair.x_b);
  std::swap(pair.y_a, pair.y_b);
}

// A solved tangent into its tie-line, with the complements where both curves
// keep them: a database curve's 1 − x near x = 1 holds no more than x does.
void take_solved(TieLine& tie, const TangentPair& pair, const PhaseCurve& a, const PhaseCurve& b) {
  tie.x_a = pair.x_a;
  tie.x_b = pair.x_b;
  if (a.keeps_minor_fraction() && b.keeps_minor_fraction()) {
    tie.y_a = pair.y_a;
    tie.y_b = pair.y_b;
  }
}

// Minimises d(x) between lo and hi from `start`, given d′ and d″: Newton's
// method, falling back on halving the bracket where a step would leave it or
// the curvature is not positive. Returns the composition reached.
double polish_minimum(double lo, double hi, double start, const std::function<double(const Composition&)>& d1,
                      const std::function<double(const Composition&)>& d2) {
  double x = start;
  for (int step = 0; step < 60 && hi > lo; ++step) {
    const Composition c = Composition::from_x(x);
    const double slope = d1(c);
    if (!std::isfinite(slope) || slope == 0.0) break;
    if (slope > 0.0)
      hi = x;
    else
      lo = x;
    const double curvature = d2(c);
    double next = x - slope / curvature;
    if (!(curvature > 0.0) || !(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - x) <= kMinimumStep * std::max(1.0, x)) return next;
    x = next;
  }
  return x;
}

// Makes the envelope convex where a phase between two tie-lines lies above
// the line joining their outer ends (higher than `tolerance`): that phase is
// not stable, and the outer two are joined by their own common tangent. The
// hull can keep such a phase when it lies within a rounding of the tangent at
// the sampled compositions but not at the refined ones.
void join_over_raised_phases(const std::vector<std::unique_ptr<const PhaseCurve>>& at, Envelope& envelope,
                             double tolerance) {
  for (std::size_t k = 0; k + 1 < envelope.tielines.size();) {
    const TieLine& left = envelope.tielines[k];
    const TieLine& right = envelope.tielines[k + 1];
    const PhaseCurve& outer_a = *at[std::size_t(left.phase_a - 1)];
    const PhaseCurve& outer_b = *at[std::size_t(right.phase_b - 1)];
    const PhaseCurve& middle = *at[std::size_t(left.phase_b - 1)];
    const double g_a = outer_a.G(Composition::from_x(left.x_a));
    const double slope = (outer_b.G(Composition::from_x(right.x_b)) - g_a) / (right.x_b - left.x_a);
    double raised = -std::numeric_limits<double>::infinity();
    for (double x : {left.x_b, right.x_a})
      raised = std::max(raised, middle.G(Composition::from_x(x)) - (g_a + slope * (x - left.x_a)));
    if (!(raised > tolerance)) {
      ++k;
      continue;
    }
    std::optional<TangentPair> joined = refine_common_tangent(outer_a, outer_b, left.x_a, right.x_b);
    if (joined && left.phase_a == right.phase_b && joined->x_a > joined->x_b) swap_ends(*joined);
    TieLine tie{envelope.T, left.phase_a, left.x_a, right.phase_b, right.x_b};
    const bool converged = joined && joined->x_a < joined->x_b;
    if (converged) take_solved(tie, *joined, outer_a, outer_b);
    envelope.tielines[k] = tie;
    envelope.refined[k] = converged && envelope.refined[k] && envelope.refined[k + 1];
    envelope.tielines.erase(envelope.tielines.begin() + std::ptrdiff_t(k + 1));
    envelope.refined.erase(envelope.refined.begin() + std::ptrdiff_t(k + 1));
    envelope.phases.erase(envelope.phases.begin() + std::ptrdiff_t(k + 1));
    if (k > 0) --k;  // the joined tie-line may now raise the phase before it
  }
}

}  // namespace

std::vector<SinglePhaseRange> Envelope::single_phase_ranges() const {
  std::vector<SinglePhaseRange> ranges;
  for (std::size_t k = 0; k < phases.size(); ++k) {
    const double from = k == 0 ? 0.0 : tielines[k - 1].x_b;
    const double to = k + 1 == phases.size() ? 1.0 : tielines[k].x_a;
    ranges.push_back({T, phases[k], from, to});
  }
  return ranges;
}

EnvelopeSolver::EnvelopeSolver(const System& system) : models_(phase_models(system)), grid_(make_grid()) {
  for (const auto& model : models_)
    for (double x : model->grid_compositions()) grid_.push_back(Composition::from_x(x));
  std::sort(grid_.begin(), grid_.end(), [](const Composition& a, const Composition& b) { return a.x < b.x; });
}

double EnvelopeSolver::energy_tolerance(double T) const {
  double largest = std::fabs(kGasConstant * T);
  for (const auto& model : models_) largest = model->curve_at(T)->energy_scale(largest);
  return kRelativeEnergyTolerance * std::max(largest, 1.0);
}

struct EnvelopeSolver::Candidate {
  int phase_a;  // from 0
  int phase_b;
  std::size_t vertex_a;  // point indices
  std::size_t vertex_b;
};

Envelope EnvelopeSolver::at(double T, std::span<const double> hints) { return at(T, hints, {}); }

Envelope EnvelopeSolver::at(double T, std::span<const double> hints, std::span<const TieLine> gaps) {
  Envelope envelope;
  envelope.T = T;
  const std::size_t n = models_.size();
  if (n == 0) return envelope;
  Curves at;
  for (const auto& model : models_) at.push_back(model->curve_at(T));

  // The grid is sorted already: only the compositions added to it are, and
  // then merged in.
  const auto by_x = [](const Composition& a, const Composition& b) { return a.x < b.x; };
  std::vector<Composition> added;
  const auto add = [&](std::span<const double> xs, const std::vector<Composition>& onto) {
    added.clear();
    for (double x : xs)
      if (x > 0.0 && x < 1.0) added.push_back(Composition::from_x(x));
    std::sort(added.begin(), added.end(), by_x);
    points_.resize(onto.size() + added.size());
    std::merge(onto.begin(), onto.end(), added.begin(), added.end(), points_.begin(), by_x);
    points_.erase(std::unique(points_.begin(), points_.end(),
                              [](const Composition& a, const Composition& b) { return a.x == b.x; }),
                  points_.end());
  };
  add(hints, grid_);

  std::vector<double> trouble;
  previous_points_.clear();
  for (int round = 0; round < kRounds; ++round) {
    trouble.clear();
    Envelope attempt;
    attempt.T = T;
    bool done = assemble(at, attempt, trouble);
    if (round == 0 && !gaps.empty()) {
      const std::size_t before = trouble.size();
      follow_gaps(attempt, gaps, trouble);
      done = done && trouble.size() == before;
    }
    envelope = std::move(attempt);
    if (done || trouble.empty() || round + 1 == kRounds) break;
    add(trouble, previous_points_);
  }
  measure_heights(at, envelope);
  return envelope;
}

void EnvelopeSolver::follow_gaps(const Envelope& envelope, std::span<const TieLine> gaps,
                                 std::vector<double>& trouble) const {
  for (const TieLine& gap : gaps) {
    if (gap.phase_a != gap.phase_b || !(gap.x_a < gap.x_b)) continue;
    const bool found = std::any_of(envelope.tielines.begin(), envelope.tielines.end(), [&](const TieLine& t) {
      return t.phase_a == gap.phase_a && t.phase_b == gap.phase_b && t.x_a <= gap.x_b && gap.x_a <= t.x_b;
    });
    if (found) continue;
    const PhaseModel& model = *models_[std::size_t(gap.phase_a - 1)];
    // From the gap's own temperature to T, in steps that halve where the
    // tangent does not solve from the last one's ends and grow again where
    // it does.
    double t = gap.T, x_a = gap.x_a, x_b = gap.x_b;
    double step = envelope.T - gap.T;
    while (t != envelope.T && std::fabs(step) >= kSmallestFollowStep) {
      const double next = std::fabs(envelope.T - t) <= std::fabs(step) ? envelope.T : t + step;
      const auto curve = model.curve_at(next);
      std::optional<TangentPair> tangent = refine_common_tangent(*curve, *curve, x_a, x_b);
      if (tangent && tangent->x_a > tangent->x_b) swap_ends(*tangent);
      if (!tangent || !(tangent->x_a < tangent->x_b)) {
        step *= 0.5;
        continue;
      }
      t = next;
      x_a = tangent->x_a;
      x_b = tangent->x_b;
      step *= 2.0;
    }
    if (t != envelope.T) continue;
    for (double x : {x_a, x_b, 0.5 * (x_a + x_b)})
      if (trouble.size() < kMaxTroublePerRound) trouble.push_back(x);
  }
}

// The energies of the last assembly, on its samples, less its common line.
void EnvelopeSolver::measure_heights(const Curves& at, Envelope& envelope) const {
  const std::size_t n = at.size();
  const std::size_t m = points_.size();
  envelope.height.assign(n, std::numeric_limits<double>::infinity());
  if (envelope.phases.empty() || reduced_.size() != n * m) return;
  for (int phase : envelope.phases) envelope.height[std::size_t(phase - 1)] = 0.0;
  const auto reduced_at_end = [&](int phase, double x) {
    return at[std::size_t(phase - 1)]->G(Composition::from_x(x)) - (ref_A_ * (1.0 - x) + ref_B_ * x);
  };
  std::vector<std::pair<double, double>> ends;  // each tie-line's reduced energies at its ends
  for (const TieLine& t : envelope.tielines)
    ends.emplace_back(reduced_at_end(t.phase_a, t.x_a), reduced_at_end(t.phase_b, t.x_b));
  std::size_t piece = 0;  // the tie-line at or after the composition
  for (std::size_t i = 0; i < m; ++i) {
    const double x = points_[i].x;
    while (piece < envelope.tielines.size() && envelope.tielines[piece].x_b < x) ++piece;
    double e = 0.0;
    if (piece < envelope.tielines.size() && envelope.tielines[piece].x_a <= x) {
      const TieLine& t = envelope.tielines[piece];
      const auto [g_a, g_b] = ends[piece];
      e = g_a + (g_b - g_a) * (x - t.x_a) / (t.x_b - t.x_a);
    } else {
      e = reduced_[std::size_t(envelope.phases[piece] - 1) * m + i];
    }
    for (std::size_t p = 0; p < n; ++p)
      if (envelope.height[p] > 0.0)
        envelope.height[p] = std::min(envelope.height[p], std::max(0.0, reduced_[p * m + i] - e));
  }
}

// Trouble spots of one round: compositions to add to the samples.
struct EnvelopeSolver::Trouble {
  std::vector<double>& list;
  void add(double x) {
    if (list.size() < kMaxTroublePerRound) list.push_back(x);
  }
};

bool EnvelopeSolver::assemble(const Curves& at, Envelope& envelope, std::vector<double>& list) {
  const double eps = sample(at, envelope.T);
  const std::vector<Candidate> candidates = lower_hull(eps);
  if (hull_.empty()) return true;
  Trouble trouble{list};
  refine_segments(at, candidates, eps, envelope, trouble);
  join_over_raised_phases(at, envelope, kBulgeOfTolerance * eps);
  for (std::size_t k = 1; k < envelope.tielines.size(); ++k) {
    if (envelope.tielines[k - 1].x_b > envelope.tielines[k].x_a) {
      trouble.add(envelope.tielines[k - 1].x_b);
      trouble.add(envelope.tielines[k].x_a);
      trouble.add(0.5 * (envelope.tielines[k - 1].x_b + envelope.tielines[k].x_a));
    }
  }
  check_phases(at, envelope, eps, trouble);
  return list.empty();
}

double EnvelopeSolver::sample(const Curves& at, double T) {
  const std::size_t n = at.size();
  const std::size_t m = points_.size();
  ref_A_ = at[0]->G_end_A();
  ref_B_ = at[0]->G_end_B();
  for (const auto& p : at) {
    ref_A_ = std::min(ref_A_, p->G_end_A());
    ref_B_ = std::min(ref_B_, p->G_end_B());
  }

  // A later round keeps every earlier sample and its energies: only the
  // compositions it added are evaluated, each phase's in one call.
  previous_reduced_.swap(reduced_);
  const std::size_t previous_m = previous_points_.size();
  reduced_.assign(n * m, 0.0);
  lowest_.assign(m, 0);
  constexpr std::size_t kFresh = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> source(m, kFresh);  // each known sample's index in the previous round
  fresh_.clear();
  std::size_t earlier = 0;
  for (std::size_t i = 0; i < m; ++i) {
    while (earlier < previous_m && previous_points_[earlier].x < points_[i].x) ++earlier;
    if (earlier < previous_m && previous_points_[earlier].x == points_[i].x)
      source[i] = earlier;
    else
      fresh_.push_back(points_[i]);
  }
  fresh_G_.resize(fresh_.size());
  for (std::size_t p = 0; p < n; ++p) {
    at[p]->G_each(fresh_, fresh_G_);
    std::size_t f = 0;
    for (std::size_t i = 0; i < m; ++i)
      reduced_[p * m + i] =
          source[i] != kFresh ? previous_reduced_[p * previous_m + source[i]] : fresh_G_[f++] - reference(points_[i]);
  }
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t p = 1; p < n; ++p)
      if (reduced_[p * m + i] < reduced_[lowest_[i] * m + i]) lowest_[i] = int(p);
  previous_points_ = points_;
  const double eps = tolerance_in_play(at, T);
  settle_ties(m, eps);
  return eps;
}

// Only a phase that comes within its own rounding of the lowest energy
// somewhere is compared with the others, so only its energies set the
// tolerance: a phase switched off with an energy of +1e6 J/mol rounds by
// 1e-10 of that, but is never near enough to tie with anything.
double EnvelopeSolver::tolerance_in_play(const Curves& at, double T) const {
  const std::size_t n = at.size(), m = points_.size();
  double largest = std::fabs(kGasConstant * T);
  for (std::size_t p = 0; p < n; ++p) {
    const double own = at[p]->energy_scale(largest);
    if (!(own > largest)) continue;
    const double reach = kRelativeEnergyTolerance * own;
    for (std::size_t i = 0; i < m; ++i)
      if (reduced_[p * m + i] <= reduced_[std::size_t(lowest_[i]) * m + i] + reach) {
        largest = own;
        break;
      }
  }
  return kRelativeEnergyTolerance * std::max(largest, 1.0);
}

std::vector<EnvelopeSolver::Candidate> EnvelopeSolver::lower_hull(double eps) {
  const std::size_t m = points_.size();
  const auto lowest_g = [&](std::size_t i) { return reduced_[std::size_t(lowest_[i]) * m + i]; };
  hull_.clear();
  for (std::size_t i = 0; i < m; ++i) {
    if (!std::isfinite(lowest_g(i))) continue;
    while (hull_.size() >= 2) {
      const std::size_t o = hull_[hull_.size() - 2], a = hull_.back();
      const double cross = (points_[a].x - points_[o].x) * (lowest_g(i) - lowest_g(o)) -
                           (lowest_g(a) - lowest_g(o)) * (points_[i].x - points_[o].x);
      if (cross > 0.0) break;
      hull_.pop_back();
    }
    hull_.push_back(i);
  }

  // Two-phase segments between hull vertices.
  std::vector<Candidate> candidates;
  for (std::size_t k = 0; k + 1 < hull_.size(); ++k) {
    const std::size_t a = hull_[k], b = hull_[k + 1];
    const int pa = lowest_[a], pb = lowest_[b];
    if (pa != pb) {
      candidates.push_back({pa, pb, a, b});
      continue;
    }
    if (b == a + 1) continue;
    double depth = 0.0;
    for (std::size_t i = a + 1; i < b; ++i) {
      const double t = (points_[i].x - points_[a].x) / (points_[b].x - points_[a].x);
      depth = std::max(depth, reduced_[std::size_t(pa) * m + i] - (lowest_g(a) + t * (lowest_g(b) - lowest_g(a))));
    }
    // A gap near its critical point bulges by far less than the energies'
    // tolerance; Newton's method tells a real gap from rounding.
    if (depth > kBulgeOfTolerance * eps) candidates.push_back({pa, pa, a, b});
  }
  return candidates;
}

void EnvelopeSolver::refine_segments(const Curves& at, const std::vector<Candidate>& candidates, double eps,
                                     Envelope& envelope, Trouble& trouble) const {
  const std::size_t m = points_.size();
  const auto near = [&](std::size_t vertex, double x) {
    const double lo = vertex >= 3 ? points_[vertex - 3].x : 0.0;
    const double hi = vertex + 3 < m ? points_[vertex + 3].x : 1.0;
    return x >= lo && x <= hi;
  };
  const auto around = [&](std::size_t vertex) {
    if (vertex > 0) trouble.add(0.5 * (points_[vertex - 1].x + points_[vertex].x));
    if (vertex + 1 < m) trouble.add(0.5 * (points_[vertex].x + points_[vertex + 1].x));
  };

  envelope.phases.push_back(lowest_[hull_.front()] + 1);
  for (const Candidate& c : candidates) {
    const double xa = points_[c.vertex_a].x, xb = points_[c.vertex_b].x;
    std::optional<TangentPair> refined = refine_common_tangent(*at[c.phase_a], *at[c.phase_b], xa, xb);
    // Newton's method may reach a gap's two ends in either order.
    if (refined && c.phase_a == c.phase_b && refined->x_a > refined->x_b) swap_ends(*refined);
    TieLine tie{envelope.T, c.phase_a + 1, xa, c.phase_b + 1, xb};
    bool converged = false;
    if (refined && refined->x_a < refined->x_b) {
      // A phase held at its point is there, whichever vertex of its
      // parabola the hull met.
      // Or the hull could not tell the vertex from the tangent's end: it
      // lies on the tangent within the energy tolerance (a solubility of
      // 1e-15, where the energies of the samples differ by less than their
      // rounding).
      const double r_a =
          at[c.phase_a]->G(Composition::from_x(refined->x_a)) - reference(Composition::from_x(refined->x_a));
      const double r_b =
          at[c.phase_b]->G(Composition::from_x(refined->x_b)) - reference(Composition::from_x(refined->x_b));
      const auto on_tangent = [&](int phase, std::size_t vertex) {
        const double x = points_[vertex].x;
        const double line = r_a + (r_b - r_a) * (x - refined->x_a) / (refined->x_b - refined->x_a);
        return std::fabs(reduced_[std::size_t(phase) * m + vertex] - line) <= eps;
      };
      const auto held_or_near = [&](int phase, std::size_t vertex, double x) {
        return at[std::size_t(phase)]->point().has_value() || near(vertex, x) || on_tangent(phase, vertex);
      };
      if (held_or_near(c.phase_a, c.vertex_a, refined->x_a) && held_or_near(c.phase_b, c.vertex_b, refined->x_b)) {
        take_solved(tie, *refined, *at[c.phase_a], *at[c.phase_b]);
        converged = true;
      } else {
        trouble.add(refined->x_a);
        trouble.add(refined->x_b);
      }
    } else if (c.phase_a == c.phase_b) {
      continue;  // a bulge too shallow to hold a gap
    } else {
      around(c.vertex_a);
      around(c.vertex_b);
    }
    envelope.tielines.push_back(tie);
    envelope.refined.push_back(converged);
    envelope.phases.push_back(c.phase_b + 1);
  }
}

void EnvelopeSolver::check_phases(const Curves& at, const Envelope& envelope, double eps, Trouble& trouble) const {
  const std::size_t n = at.size();
  const std::size_t m = points_.size();
  const std::size_t pieces = 2 * envelope.phases.size() - 1;
  std::size_t i = 0;
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    const std::size_t k = piece / 2;
    const bool single = piece % 2 == 0;
    const int own = single ? envelope.phases[k] - 1 : -1;
    const TieLine* tie = single ? nullptr : &envelope.tielines[k];
    double lo = 0.0, hi = 1.0;
    if (single) {
      lo = k == 0 ? 0.0 : envelope.tielines[k - 1].x_b;
      hi = k + 1 == envelope.phases.size() ? 1.0 : envelope.tielines[k].x_a;
    } else {
      lo = tie->x_a;
      hi = tie->x_b;
    }
    if (!(hi > lo)) continue;
    double g_a = 0.0, slope = 0.0;
    if (tie) {
      g_a = at[tie->phase_a - 1]->G(Composition::from_x(tie->x_a));
      slope = (at[tie->phase_b - 1]->G(Composition::from_x(tie->x_b)) - g_a) / (tie->x_b - tie->x_a);
    }
    const auto E = [&](const Composition& c) { return tie ? g_a + slope * (c.x - tie->x_a) : at[own]->G(c); };
    const auto E1 = [&](const Composition& c) { return tie ? slope : at[own]->G_1(c); };
    const auto E2 = [&](const Composition& c) { return tie ? 0.0 : at[own]->G_2(c); };

    while (i < m && points_[i].x <= lo) ++i;
    std::size_t end = i;
    while (end < m && points_[end].x < hi) ++end;
    if (end == i) continue;
    // On a phase's own range the envelope is that phase, whose energies the
    // samples hold already.
    std::vector<double> e_reduced(end - i);
    for (std::size_t j = i; j < end; ++j)
      e_reduced[j - i] = tie ? E(points_[j]) - reference(points_[j]) : reduced_[std::size_t(own) * m + j];

    for (std::size_t q = 0; q < n; ++q) {
      if (int(q) == own) continue;
      const PhaseCurve& curve = *at[q];
      const auto d = [&](std::size_t j) { return reduced_[q * m + j] - e_reduced[j - i]; };
      for (std::size_t j = i; j < end; ++j) {
        const double dj = d(j);
        if (!std::isfinite(dj)) continue;
        if (dj < -eps) {
          trouble.add(points_[j].x);
          break;
        }
        if ((j > i && d(j - 1) < dj) || (j + 1 < end && d(j + 1) < dj)) continue;
        const double left = j > 0 ? points_[j - 1].x : 0.0;
        const double right = j + 1 < m ? points_[j + 1].x : 1.0;
        const double spacing = std::max(points_[j].x - left, right - points_[j].x);
        const double bound = (std::fabs(curve.G_2(points_[j])) + std::fabs(E2(points_[j]))) * spacing * spacing;
        if (!(dj < bound + eps)) continue;
        const double x = polish_minimum(
            std::max(left, lo), std::min(right, hi), points_[j].x,
            [&](const Composition& c) { return curve.G_1(c) - E1(c); },
            [&](const Composition& c) { return curve.G_2(c) - E2(c); });
        const Composition c = Composition::from_x(x);
        if (x > lo && x < hi && curve.G(c) - E(c) < -eps) trouble.add(x);
      }
    }
  }
}

void EnvelopeSolver::settle_ties(std::size_t m, double eps) {
  minimum_.resize(m);
  for (std::size_t i = 0; i < m; ++i) minimum_[i] = reduced_[std::size_t(lowest_[i]) * m + i];
  const auto ties = [&](int phase, std::size_t i) { return reduced_[std::size_t(phase) * m + i] <= minimum_[i] + eps; };
  for (std::size_t i = m - 1; i-- > 0;)
    if (lowest_[i] != lowest_[i + 1] && ties(lowest_[i + 1], i)) lowest_[i] = lowest_[i + 1];
  for (std::size_t i = 1; i < m; ++i)
    if (lowest_[i] != lowest_[i - 1] && ties(lowest_[i - 1], i)) lowest_[i] = lowest_[i - 1];
}

double EnvelopeSolver::lowest_above_line(double T, double mu_A, double mu_B) {
  double lowest = std::numeric_limits<double>::infinity();
  const auto line = [&](const Composition& c) { return mu_A * c.y + mu_B * c.x; };
  for (const auto& model : models_) {
    const std::unique_ptr<const PhaseCurve> curve = model->curve_at(T);
    const PhaseCurve& p = *curve;
    // A compound exists at its point alone: its stiff parabola's tangent
    // there is not the line's, and would dip below it beside the point.
    if (const std::optional<double> x_p = p.point()) {
      const Composition c = Composition::from_x(*x_p);
      lowest = std::min(lowest, p.G(c) - line(c));
      continue;
    }
    const std::size_t m = grid_.size();
    std::vector<double> d(m);
    p.G_each(grid_, d);
    for (std::size_t j = 0; j < m; ++j) d[j] = d[j] - line(grid_[j]);
    for (std::size_t j = 0; j < m; ++j) {
      lowest = std::min(lowest, d[j]);
      if ((j > 0 && d[j - 1] < d[j]) || (j + 1 < m && d[j + 1] < d[j])) continue;
      const double left = j > 0 ? grid_[j - 1].x : 0.0;
      const double right = j + 1 < m ? grid_[j + 1].x : 1.0;
      const double x = polish_minimum(
          left, right, grid_[j].x, [&](const Composition& c) { return p.G_1(c) - (mu_B - mu_A); },
          [&](const Composition& c) { return p.G_2(c); });
      if (x > 0.0 && x < 1.0) {
        const Composition c = Composition::from_x(x);
        lowest = std::min(lowest, p.G(c) - line(c));
      }
    }
  }
  return lowest;
}

}  // namespace equilibrium
