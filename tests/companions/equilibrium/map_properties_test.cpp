// Relations every map must keep, over the shipped examples and random
// systems: swapping A and B mirrors it; a phase that is never stable, or an
// exact copy of one, changes nothing but names; a coarser grid finds the
// same invariants; a shift of every phase's pure energies by one a + b·T
// changes nothing; and each invariant is a true equilibrium with no phase
// below its common line, on a grid far denser than the map's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/phase_model.h"
#include "equilibrium/phase_mapping.h"
#include "example_file.h"
#include "system_builder.h"

namespace {

using equilibrium::InvariantKind;
using equilibrium::PhaseMap;
using equilibrium::System;

// Uniform in [low, high) from the generator's raw output, the same on every
// library (the standard distributions are not).
double uniform(std::mt19937& random, double low, double high) {
  return low + (high - low) * (double(random()) / 4294967296.0);
}

// Two to four phases, phase 1 a liquid; solids melting between 600 and
// 1600 K; mapped from 800 to 1200 K, so that many systems cost little.
System random_system(std::mt19937& random) {
  const int n = 2 + int(random() % 3);
  std::vector<equilibrium::Phase> phases;
  for (int p = 0; p < n; ++p) {
    equilibrium::Phase phase;
    if (p > 0) {
      for (equilibrium::Linear* end : {&phase.GA, &phase.GB}) {
        const double melts = uniform(random, 600, 1600), entropy = uniform(random, 7, 12);
        *end = {-entropy * melts, entropy};
      }
    }
    phase.L = {{{uniform(random, -30000, 40000), uniform(random, -5, 5)}, {uniform(random, -10000, 10000), 0}, {0, 0}}};
    phases.push_back(phase);
  }
  return maptest::system_of(phases, 800, 1200);
}

// The families that once broke the map, mapped like the others: a steep
// compound (a strongly negative interaction over a high pure energy, stable
// over a small range of x), solids that dissolve almost nothing (large
// positive interactions), a liquid nearly equal to a second liquid-like
// phase, and a phase switched off with a huge energy.
System hard_system(std::mt19937& random, int family) {
  System system = random_system(random);
  std::vector<equilibrium::Phase>& phases = system.phases;
  equilibrium::Phase extra;
  switch (family) {
    case 0: {
      const double melts = uniform(random, 800, 1200);
      extra.GA = extra.GB = {uniform(random, 60000, 70000) - 8.0 * melts, 8.0};
      extra.L = {{{uniform(random, -300000, -250000), 0}, {0, 0}, {0, 0}}};
      break;
    }
    case 1:
      for (std::size_t p = 1; p < phases.size(); ++p) phases[p].L[0] = {uniform(random, 60000, 150000), 0};
      return system;
    case 2:
      extra = phases[0];
      extra.GA.a += uniform(random, -2, 2);
      extra.GB.a += uniform(random, -2, 2);
      extra.L[0].a += uniform(random, -50, 50);
      break;
    default:
      extra.GA = extra.GB = {uniform(random, 2e5, 1e6), 0};
      break;
  }
  phases.push_back(extra);
  return system;
}

PhaseMap map_of(const System& system, double step = 1.0) {
  return equilibrium::compute_map(system, {double(system.TLOW), double(system.THIGH), step});
}

struct Named {
  std::string name;
  System system;
  PhaseMap map;  // on the answer file's range at 1 K
};

std::vector<Named> make_systems() {
  std::vector<Named> systems;
  for (const char* file : {"ag-pt-peritectic.txt", "cu-ni-lens.txt", "gap-in-fcc.txt", "ideal-lens.txt",
                           "intermediate-phase.txt", "one-fcc-eutectic.txt", "pb-sn-eutectic.txt"})
    systems.push_back({file, maptest::example_system(file), {}});
  std::mt19937 random(20261213);
  for (int k = 0; k < 80; ++k) systems.push_back({"random " + std::to_string(k), random_system(random), {}});
  for (int k = 0; k < 48; ++k) systems.push_back({"hard random " + std::to_string(k), hard_system(random, k % 4), {}});
  for (Named& s : systems) s.map = map_of(s.system);
  return systems;
}

// Made once for every test here.
const std::vector<Named>& systems_to_try() {
  static const std::vector<Named> systems = make_systems();
  return systems;
}

// The invariants of two maps agree: same kinds at the same temperatures to
// 1e-9 K, with compositions to 1e-7 (mirrored when `mirror`) and phases
// renamed by `rename`.
void expect_same_invariants(const PhaseMap& a, const PhaseMap& b, bool mirror, const std::function<int(int)>& rename) {
  EXPECT_TRUE(equilibrium::complete(a));
  EXPECT_TRUE(equilibrium::complete(b));
  ASSERT_EQ(a.invariants.size(), b.invariants.size());
  std::vector<bool> used(b.invariants.size(), false);
  for (const auto& ia : a.invariants) {
    bool matched = false;
    for (std::size_t j = 0; j < b.invariants.size() && !matched; ++j) {
      const auto& ib = b.invariants[j];
      if (used[j] || ib.kind != ia.kind || std::fabs(ib.T - ia.T) > 1e-9 * std::max(1.0, ia.T / 1000) ||
          ib.compositions.size() != ia.compositions.size())
        continue;
      bool same = true;
      const std::size_t n = ia.compositions.size();
      // Two phases at one composition are listed in their own order, which
      // a mirror keeps; three are in order of composition, which it reverses.
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t other = mirror && n == 3 ? n - 1 - k : k;
        const double want = mirror ? 1.0 - ia.compositions[k] : ia.compositions[k];
        same = same && std::fabs(ib.compositions[other] - want) < 1e-7 && ib.phases[other] == rename(ia.phases[k]);
      }
      if (same) used[j] = matched = true;
    }
    EXPECT_TRUE(matched) << equilibrium::kind_name(ia.kind) << " at " << ia.T << " K";
  }
}

int same_number(int p) { return p; }

TEST(MapProperties, MirroringAAndBMirrorsTheMap) {
  for (const Named& s : systems_to_try()) {
    SCOPED_TRACE(s.name);
    expect_same_invariants(s.map, map_of(maptest::mirrored(s.system)), true, same_number);
  }
}

TEST(MapProperties, AnUnstablePhaseOrAnExactCopyChangesNothingButNames) {
  for (const Named& s : systems_to_try()) {
    SCOPED_TRACE(s.name);
    const PhaseMap& map = s.map;
    System with_unstable = s.system;
    equilibrium::Phase high = with_unstable.phases.back();
    high.GA.a += 1e5;
    high.GB.a += 1e5;
    with_unstable.phases.insert(with_unstable.phases.begin() + 1, high);
    const auto past_inserted = [](int p) { return p > 1 ? p + 1 : p; };
    expect_same_invariants(map, map_of(with_unstable), false, past_inserted);

    System with_copy = s.system;
    with_copy.phases.push_back(with_copy.phases.back());
    const PhaseMap copied = map_of(with_copy);
    const int last = int(s.system.phases.size());
    // The copy may take the place of its original anywhere.
    PhaseMap renamed = copied;
    for (auto& invariant : renamed.invariants)
      for (int& p : invariant.phases) p = p == last + 1 ? last : p;
    expect_same_invariants(map, renamed, false, same_number);
  }
}

TEST(MapProperties, AGridOf25KFindsTheSameInvariants) {
  for (const Named& s : systems_to_try()) {
    SCOPED_TRACE(s.name);
    expect_same_invariants(s.map, map_of(s.system, 25.0), false, same_number);
  }
}

TEST(MapProperties, ShiftingAPureComponentsReferenceChangesNothing) {
  for (const Named& s : systems_to_try()) {
    SCOPED_TRACE(s.name);
    const PhaseMap& map = s.map;
    for (const bool at_B : {false, true}) {
      System shifted = s.system;
      for (auto& phase : shifted.phases) {
        equilibrium::Linear& end = at_B ? phase.GB : phase.GA;
        end.a += 3000.0;
        end.b -= 2.5;
      }
      expect_same_invariants(map, map_of(shifted), false, same_number);
    }
  }
}

// Each three-phase invariant on its own: equal potentials in its phases, and
// no phase of the system below the line they share, on 200001 compositions
// and, near the ends, on a logarithmic grid down to 1e-12.
TEST(MapProperties, EveryInvariantIsAnEquilibriumNoPhaseUndercuts) {
  std::vector<equilibrium::Composition> dense;
  for (int i = 1; i < 200000; ++i) dense.push_back(equilibrium::Composition::from_x(i / 200000.0));
  for (int e = 6; e <= 12; ++e) {
    dense.push_back(equilibrium::Composition::from_x(std::pow(10.0, -e)));
    dense.push_back(equilibrium::Composition::from_logit(e * std::log(10.0)));
  }
  for (const Named& s : systems_to_try()) {
    SCOPED_TRACE(s.name);
    for (const auto& invariant : s.map.invariants) {
      if (invariant.phases.size() != 3) continue;
      SCOPED_TRACE(std::string(equilibrium::kind_name(invariant.kind)) + " at " + std::to_string(invariant.T));
      std::vector<double> mu_A, mu_B;
      double scale = 1.0;
      for (std::size_t k = 0; k < 3; ++k) {
        const equilibrium::Phase& phase = s.system.phases[std::size_t(invariant.phases[k] - 1)];
        const auto at = equilibrium::phase_model(phase)->curve_at(invariant.T);
        // Near x = 1 only the complement the map kept holds 1 − x's digits.
        const auto c = invariant.complements.empty() ? equilibrium::Composition::from_x(invariant.compositions[k])
                                                     : equilibrium::Composition::from_x_and_complement(
                                                           invariant.compositions[k], invariant.complements[k]);
        mu_A.push_back(at->mu_A(c));
        mu_B.push_back(at->mu_B(c));
        scale = std::max({scale, std::fabs(phase.GA.at(invariant.T)), std::fabs(phase.GB.at(invariant.T)),
                          std::fabs(phase.L[0].at(invariant.T))});
      }
      for (std::size_t k = 1; k < 3; ++k) {
        EXPECT_NEAR(mu_A[k], mu_A[0], 1e-9 * scale);
        EXPECT_NEAR(mu_B[k], mu_B[0], 1e-9 * scale);
      }
      double lowest = 0.0;
      for (const auto& phase : s.system.phases) {
        const auto at = equilibrium::phase_model(phase)->curve_at(invariant.T);
        for (const auto& c : dense) lowest = std::min(lowest, at->G(c) - (mu_A[0] * c.y + mu_B[0] * c.x));
      }
      EXPECT_GT(lowest, -1e-6 * scale);
    }
  }
}

}  // namespace
