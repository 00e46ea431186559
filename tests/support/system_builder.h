// Systems for the map's tests, written the way an answer file gives them.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "equilibrium/phase_map.h"
#include "map/answer_file.h"

namespace maptest {

// A phase with G(A) = GA_a + GA_b·T, G(B) likewise, and Ω = L1 + L2·x + L3·x²
// independent of T.
inline equilibrium::Phase phase(double GA_a, double GA_b, double GB_a, double GB_b, double L1, double L2 = 0.0,
                                double L3 = 0.0) {
  equilibrium::Phase p;
  p.GA = {GA_a, GA_b};
  p.GB = {GB_a, GB_b};
  p.L = {{{L1, 0.0}, {L2, 0.0}, {L3, 0.0}}};
  return p;
}

inline equilibrium::System system_of(std::vector<equilibrium::Phase> phases, int TLOW = 300, int THIGH = 1500) {
  equilibrium::System system;
  system.phases = std::move(phases);
  for (std::size_t p = 0; p < system.phases.size(); ++p) system.phases[p].name = "phase " + std::to_string(p + 1);
  if (!system.phases.empty()) system.phases[0].liquid = true;
  system.TLOW = TLOW;
  system.THIGH = THIGH;
  return system;
}

// The ideal lens of the shipped example: A melts at 1000 K, B at 1200 K.
inline equilibrium::System ideal_lens() {
  return system_of({phase(0, 0, 0, 0, 0), phase(-10000, 10, -12000, 10, 0)}, 990, 1210);
}

// One regular solution of interaction `omega`: a gap below omega/2R.
inline equilibrium::System regular_solution(double omega) { return system_of({phase(0, 0, 0, 0, omega)}); }

// A liquid and one fcc phase for both terminal solutions, silver–copper-like
// (the example one-fcc-eutectic.txt).
inline equilibrium::System one_fcc_eutectic() {
  equilibrium::Phase liquid = phase(0, 0, 0, 0, 0);
  liquid.L = {{{19044.4, -6.77438}, {-3320, 4.62}, {0, 0}}};
  equilibrium::Phase fcc = phase(-11280, 9.1341, -13260, 9.7644, 0);
  fcc.L = {{{28217.1, -6.79363}, {11203.8, -2.65994}, {0, 0}}};
  return system_of({liquid, fcc}, 900, 1400);
}

// Liquid, (A), (B) and an intermediate phase that melts congruently at
// x = 8/15, T = 2560/3 K (the example intermediate-phase.txt).
inline equilibrium::System intermediate_phase() {
  return system_of({phase(0, 0, 0, 0, -10000), phase(-10000, 10, -4000, 10, 10000), phase(-2000, 10, -12000, 10, 10000),
                    phase(0, 10, -2000, 10, -40000)},
                   600, 1250);
}

// A liquid with a gap up to 1503.5 K, (A) melting at 1500 K and (B) at
// 600 K, neither dissolving the other much: a monotectic and a eutectic.
inline equilibrium::System monotectic() {
  return system_of({phase(0, 0, 0, 0, 25000), phase(-15000, 10, 5000, 10, 20000), phase(5000, 10, -6000, 10, 20000)},
                   400, 1700);
}

// An answer file written on one line, "/" for each line end; phase 1 the
// liquid unless `liquid` is false.
inline equilibrium::System answers(std::string line, bool liquid = true) {
  std::replace(line.begin(), line.end(), '/', '\n');
  equilibrium::System system = mapcli::read_answer_file(line).system;
  if (liquid && !system.phases.empty()) system.phases[0].liquid = true;
  return system;
}

// The same system with A and B swapped: G(A) and G(B) exchanged, and
// Ω(x) = L1 + L2·x + L3·x² re-expanded in 1 − x.
inline equilibrium::System mirrored(equilibrium::System system) {
  for (equilibrium::Phase& p : system.phases) {
    std::swap(p.GA, p.GB);
    const auto [L1, L2, L3] = p.L;
    p.L[0] = {L1.a + L2.a + L3.a, L1.b + L2.b + L3.b};
    p.L[1] = {-L2.a - 2.0 * L3.a, -L2.b - 2.0 * L3.b};
    p.L[2] = L3;
  }
  return system;
}

}  // namespace maptest
