// Random systems of 2 to 6 phases at many temperatures: the envelope the map
// reports is the lower convex envelope of all the phases.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "equilibrium/answer_file_phase.h"
#include "equilibrium/lower_envelope.h"
#include "system_builder.h"

namespace {

using equilibrium::Composition;

equilibrium::System random_system(std::mt19937_64& random) {
  std::uniform_int_distribution<int> count(2, 6);
  std::uniform_real_distribution<double> energy(-15000, 15000), entropy(-2, 12), interaction(-40000, 40000);
  std::vector<equilibrium::Phase> phases;
  const int n = count(random);
  for (int p = 0; p < n; ++p) {
    equilibrium::Phase phase;
    phase.GA = {energy(random), entropy(random)};
    phase.GB = {energy(random), entropy(random)};
    phase.L = {
        {{interaction(random), entropy(random)}, {0.5 * interaction(random), 0}, {0.25 * interaction(random), 0}}};
    phases.push_back(phase);
  }
  return maptest::system_of(phases);
}

TEST(EnvelopeProperty, NoPhaseBelowAnyTieLineAndNoPointBelowTheEnvelope) {
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> temperature(200, 2500);
  constexpr int kFine = 20000;
  for (int trial = 0; trial < 60; ++trial) {
    const equilibrium::System system = random_system(random);
    equilibrium::EnvelopeSolver solver(system);
    for (int t = 0; t < 5; ++t) {
      const double T = temperature(random);
      SCOPED_TRACE("trial " + std::to_string(trial) + " at " + std::to_string(T) + " K");
      const equilibrium::Envelope envelope = solver.at(T);
      const double tolerance = 10 * solver.energy_tolerance(T);
      std::vector<std::unique_ptr<const equilibrium::PhaseCurve>> at;
      for (const auto& model : solver.models()) at.push_back(model->curve_at(T));
      ASSERT_EQ(envelope.phases.size(), envelope.tielines.size() + 1);
      for (std::size_t k = 0; k < envelope.tielines.size(); ++k) {
        const auto& tie = envelope.tielines[k];
        ASSERT_LT(tie.x_a, tie.x_b);
        if (k > 0) {
          ASSERT_LE(envelope.tielines[k - 1].x_b, tie.x_a + 1e-12);
        }
      }
      // The envelope's value at x: a tie-line's chord or the stable phase's curve.
      const auto envelope_at = [&](const Composition& c) {
        for (const auto& tie : envelope.tielines) {
          if (c.x < tie.x_a) break;
          if (c.x <= tie.x_b) {
            const double g_a = at[tie.phase_a - 1]->G(Composition::from_x(tie.x_a));
            const double g_b = at[tie.phase_b - 1]->G(Composition::from_x(tie.x_b));
            return g_a + (g_b - g_a) * (c.x - tie.x_a) / (tie.x_b - tie.x_a);
          }
        }
        std::size_t k = 0;
        while (k < envelope.tielines.size() && c.x > envelope.tielines[k].x_b) ++k;
        return at[envelope.phases[k] - 1]->G(c);
      };
      for (int i = 1; i < kFine; ++i) {
        const Composition c = Composition::from_x(i / double(kFine));
        const double e = envelope_at(c);
        for (std::size_t p = 0; p < at.size(); ++p)
          ASSERT_GE(at[p]->G(c), e - tolerance) << "phase " << p + 1 << " at x = " << c.x;
      }
      // Each tie-line is a common tangent: no phase below its line anywhere.
      for (const auto& tie : envelope.tielines) {
        const Composition c = Composition::from_x(tie.x_a);
        const double mu_A = at[tie.phase_a - 1]->mu_A(c), mu_B = at[tie.phase_a - 1]->mu_B(c);
        const Composition d = Composition::from_x(tie.x_b);
        // A composition within 1e-10 of 0 or 1 holds few digits of its
        // distance from the end; the potentials carry that rounding.
        const double held = 4e-16 * equilibrium::kGasConstant * T * (1 / std::min(c.x, c.y) + 1 / std::min(d.x, d.y));
        EXPECT_NEAR(at[tie.phase_b - 1]->mu_A(d), mu_A, tolerance + held);
        EXPECT_NEAR(at[tie.phase_b - 1]->mu_B(d), mu_B, tolerance + held);
        EXPECT_GE(solver.lowest_above_line(T, mu_A, mu_B), -tolerance);
      }
    }
  }
}

}  // namespace
