// The stable phase diagram of a binary system, as phasediagram-map computes it
// in double precision: the system it was computed for, the temperature grid,
// the tie-lines and single-phase ranges at each grid temperature, and the
// invariant points. Compositions are mole fractions of B, temperatures K,
// energies J/mol; phases are numbered from 1 in answer-file order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace equilibrium {

// A value a + b·T entered as the pair "a b".
struct Linear {
  double a = 0.0;
  double b = 0.0;
  double at(double T) const { return a + b * T; }
};

struct Phase {
  std::string name;      // "phase 3" unless the user names it
  Linear GA;             // Gibbs energy of pure A in this phase
  Linear GB;             // Gibbs energy of pure B in this phase
  std::array<Linear, 3> L;  // interaction: Ω(x) = L1 + L2·x + L3·x²
  bool liquid = false;      // names the kind of an invariant it takes part in
};

struct System {
  std::vector<Phase> phases;
  std::int32_t TLOW = 0;  // the answer file's temperature range
  std::int32_t THIGH = 0;
};

struct Grid {
  double from = 0.0;
  double to = 0.0;
  double step = 1.0;
};

// Two phases in equilibrium at T; x_a < x_b. A miscibility gap inside one
// phase has phase_a == phase_b.
struct TieLine {
  double T = 0.0;
  int phase_a = 0;
  double x_a = 0.0;
  int phase_b = 0;
  double x_b = 0.0;
};

// The compositions from x_from to x_to (inclusive) at which one phase alone is
// stable at T.
struct SinglePhaseRange {
  double T = 0.0;
  int phase = 0;
  double x_from = 0.0;
  double x_to = 0.0;
};

enum class InvariantKind {
  Eutectic,     // L -> a + b on cooling
  Peritectic,   // L + a -> b
  Monotectic,   // L1 -> L2 + a
  Eutectoid,    // g -> a + b (all solid)
  Peritectoid,  // a + b -> g (all solid)
  Syntectic,    // L1 + L2 -> a
  Congruent,    // two phases of one composition
  Critical,     // the top of a miscibility gap
  Melting,      // a pure component's melting point
};

// Phases and compositions in order of composition.
struct Invariant {
  double T = 0.0;
  InvariantKind kind = InvariantKind::Eutectic;
  std::vector<int> phases;
  std::vector<double> compositions;
};

struct PhaseMap {
  System system;
  Grid grid;
  std::vector<TieLine> tielines;                // sorted by T, then x_a
  std::vector<SinglePhaseRange> single_phase;   // sorted by T, then x_from
  std::vector<Invariant> invariants;            // sorted by T
};

// "eutectic", "peritectic", "monotectic", "eutectoid", "peritectoid",
// "syntectic", "congruent", "critical", "melting".
std::string_view kind_name(InvariantKind kind);

}  // namespace equilibrium
