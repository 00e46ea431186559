// The least energy per mole of atoms of a phase of any number of sublattices
// (site_energy.h) over its site fractions, at one composition x and one
// temperature: G(x) = min g(y) subject to x(y) = x, with G′, G″ and ∂G/∂T at
// that minimum.
#pragma once

#include <optional>
#include <vector>

#include "equilibrium/site_energy.h"

namespace equilibrium {

struct SiteMinimum {
  bool outside = false;  // x is outside the phase's range: G = +∞
  double G = 0.0, G_x = 0.0, G_xx = 0.0, G_T = 0.0;
  std::vector<double> y;  // the site fractions at the minimum
};

// Per temperature: keeps its samples and the last minimum found. Not to be
// shared between threads.
class SiteFractionSearch {
 public:
  explicit SiteFractionSearch(const SiteEnergy& energy);

  // G alone when `derivatives` is false (G_x, G_xx then NaN).
  SiteMinimum minimum(double x, double one_minus_x, bool derivatives) const;

  // Whether g is certainly convex over all site fractions at this
  // temperature: every minimum then is the global one.
  bool certified_convex() const { return convex_; }

 private:
  struct Start {
    double x;
    double g;
    std::size_t at;  // where its fractions begin in samples_
  };
  // Newton's method from y with the fractions `active` (the others held at
  // 0); the composition constraint where `constrained`. False where it finds
  // nothing better than y. Sets y, g and the multiplier of x's constraint.
  bool newton(std::vector<double>& y, const std::vector<bool>& active, const std::vector<double>& w, bool constrained,
              double& g, double& lambda) const;
  void derivatives_at(const std::vector<double>& y, const std::vector<bool>& active, const std::vector<double>& w,
                      double lambda, SiteMinimum& m) const;

  void sample() const;

  const SiteEnergy* energy_;
  bool convex_ = false;
  mutable bool sampled_ = false;
  mutable std::vector<double> samples_;  // size() fractions each
  mutable std::vector<Start> starts_;    // sorted by x
  mutable std::optional<std::vector<double>> last_;
};

}  // namespace equilibrium
