// The plot's own row check, standing in for the equilibrium library's until
// that library is built here (see map_json_reader.cpp).
//
// Method: a pair of a row is a tie-line of phases p and q at T when the chord
// between G_p(x1) and G_q(x2) has the slope of both curves at their ends (the
// common tangent); every ordered pair of phases is tried and the one with the
// smallest mismatch is kept. The tangent is stable when no phase lies below it
// anywhere on a grid of 2000 compositions, metastable otherwise; a pair that
// is no common tangent of any two phases is out of place.
// Accuracy: the rows carry 7 significant digits, so the tangent test allows
// R·T·1e-3 (about 8 J/mol at 1000 K) of mismatch and the stability test
// R·T·1e-5 below the tangent.
// Special cases: a pair with an end outside (0, 1), NaN or an infinity is out
// of place; a lone last value is out of place. The stand-in reports no missed
// tie-lines.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "equilibrium/row_check.h"

namespace equilibrium {

namespace {

constexpr double kGasConstant = 8.314;
constexpr double kTangentTolerance = 1e-3;  // of R·T
constexpr double kBelowTolerance = 1e-5;    // of R·T
constexpr int kStabilityPoints = 2000;

double gibbs(const Phase& phase, double x, double T) {
  const double omega = phase.L[0].at(T) + phase.L[1].at(T) * x + phase.L[2].at(T) * x * x;
  return (1.0 - x) * phase.GA.at(T) + x * phase.GB.at(T) +
         kGasConstant * T * ((1.0 - x) * std::log(1.0 - x) + x * std::log(x)) + x * (1.0 - x) * omega;
}

double slope(const Phase& phase, double x, double T) {
  const double omega = phase.L[0].at(T) + phase.L[1].at(T) * x + phase.L[2].at(T) * x * x;
  const double omega_slope = phase.L[1].at(T) + 2.0 * phase.L[2].at(T) * x;
  return phase.GB.at(T) - phase.GA.at(T) + kGasConstant * T * std::log(x / (1.0 - x)) + (1.0 - 2.0 * x) * omega +
         x * (1.0 - x) * omega_slope;
}

Verdict judge(const System& system, double x1, double x2, double T) {
  if (!(x1 > 0.0 && x1 < 1.0 && x2 > 0.0 && x2 < 1.0) || x1 == x2 || !(T > 0.0) || !std::isfinite(T)) {
    return Verdict::OutOfPlace;
  }
  if (x1 > x2) std::swap(x1, x2);
  const double scale = kGasConstant * T;
  double best = std::numeric_limits<double>::infinity();
  double intercept = 0.0, chord = 0.0;
  for (const Phase& p : system.phases) {
    for (const Phase& q : system.phases) {
      const double g1 = gibbs(p, x1, T);
      const double s = (gibbs(q, x2, T) - g1) / (x2 - x1);
      const double mismatch = std::max(std::fabs(slope(p, x1, T) - s), std::fabs(slope(q, x2, T) - s));
      if (mismatch < best) {
        best = mismatch;
        chord = s;
        intercept = g1 - s * x1;
      }
    }
  }
  if (!(best <= kTangentTolerance * scale)) return Verdict::OutOfPlace;
  for (const Phase& r : system.phases) {
    for (int k = 1; k < kStabilityPoints; ++k) {
      const double x = k / static_cast<double>(kStabilityPoints);
      if (gibbs(r, x, T) < intercept + chord * x - kBelowTolerance * scale) return Verdict::Metastable;
    }
  }
  return Verdict::Stable;
}

}  // namespace

bool RowCheck::agrees() const {
  return missed.empty() &&
         std::all_of(tielines.begin(), tielines.end(), [](const CheckedTieLine& t) { return t.verdict == Verdict::Stable; });
}

std::vector<RowCheck> check_rows(const System& system, const std::vector<results::ResultRow>& rows) {
  std::vector<RowCheck> checks;
  for (const results::ResultRow& row : rows) {
    RowCheck check;
    check.T = row.temperature;
    for (std::size_t k = 0; k < row.values.size(); k += 2) {
      CheckedTieLine tie;
      tie.x_first = row.values[k];
      tie.x_second = k + 1 < row.values.size() ? row.values[k + 1] : std::numeric_limits<double>::quiet_NaN();
      tie.verdict = judge(system, tie.x_first, tie.x_second, row.temperature);
      check.tielines.push_back(tie);
    }
    checks.push_back(check);
  }
  return checks;
}

}  // namespace equilibrium
