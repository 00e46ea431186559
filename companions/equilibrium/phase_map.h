// The stable phase diagram of a binary system, as phasediagram-map computes it
// in double precision: the system it was computed for, the temperature grid,
// the tie-lines and single-phase ranges at each grid temperature, and the
// invariant points. Compositions are mole fractions of B, temperatures K,
// energies J/mol; phases are numbered from 1 in answer-file order.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace equilibrium {

class PhaseModel;

// A value a + b·T entered as the pair "a b".
struct Linear {
  double a = 0.0;
  double b = 0.0;
  double at(double T) const { return a + b * T; }
};

struct Phase {
  std::string name;         // "phase 3" unless the user names it
  Linear GA;                // Gibbs energy of pure A in this phase
  Linear GB;                // Gibbs energy of pure B in this phase
  std::array<Linear, 3> L;  // interaction: Ω(x) = L1 + L2·x + L3·x²
  bool liquid = false;      // names the kind of an invariant it takes part in
  // A phase of a database: its G comes from this model, and GA, GB and L
  // are unused. phase_model() (phase_model.h) gives every phase's model.
  std::shared_ptr<const PhaseModel> model;
};

struct System {
  std::vector<Phase> phases;
  std::int32_t TLOW = 0;  // the answer file's temperature range
  std::int32_t THIGH = 0;
};

// Whether a database named the phases (each has its model): its names are
// the phases' own, and a gap's second set takes the name NAME#2. An answer
// file's phases are numbered, and named only as the user asks.
bool named_by_database(const System& system);

struct Grid {
  double from = 0.0;
  double to = 0.0;
  double step = 1.0;
};

// Two phases in equilibrium at T; x_a < x_b. A miscibility gap inside one
// phase has phase_a == phase_b. y_a and y_b are 1 − x_a and 1 − x_b as the
// solver formed them, which keeps their digits within 1e-16 of x = 1; NaN
// where a composition was not solved or its phase's curve does not keep them.
struct TieLine {
  double T = 0.0;
  int phase_a = 0;
  double x_a = 0.0;
  int phase_b = 0;
  double x_b = 0.0;
  double y_a = std::numeric_limits<double>::quiet_NaN();
  double y_b = std::numeric_limits<double>::quiet_NaN();
};

// The compositions from x_from to x_to (inclusive) at which one phase alone is
// stable at T.
struct SinglePhaseRange {
  double T = 0.0;
  int phase = 0;
  double x_from = 0.0;
  double x_to = 0.0;
};

// Whether a complement y = 1 − x kept by a solver tells more than the double
// x does: within 1e-3 of 1, where x holds only about 1e-16 of it, and not 1.
inline bool complement_tells(double y) { return y > 0.0 && y < 1e-3; }

enum class InvariantKind {
  Eutectic,                 // L -> a + b on cooling
  Peritectic,               // L + a -> b
  Monotectic,               // L1 -> L2 + a
  Eutectoid,                // g -> a + b (all solid)
  Peritectoid,              // a + b -> g (all solid)
  Syntectic,                // L1 + L2 -> a
  Congruent,                // two phases of one composition
  Critical,                 // the top of a miscibility gap
  Melting,                  // a pure component's melting point
  Metatectic,               // b -> a + L on cooling
  Monotectoid,              // a1 -> a2 + b, a gap in the solid a on one side (all solid)
  CongruentTransformation,  // two solids of one composition
  Allotropic,               // two solids of a pure component
  Unsolved,                 // a change seen within a bracket of temperature, not solved
};

// Phases and compositions in order of composition. An unsolved change has
// no compositions; its phases are those that appear or go within the bracket
// [T_from, T_to], and T is only the bracket's middle, for ordering.
// `complements` holds 1 − x of each composition as the solver formed it (as
// TieLine's y_a), or is empty where the solver did not keep them.
struct Invariant {
  double T = 0.0;
  InvariantKind kind = InvariantKind::Eutectic;
  std::vector<int> phases;
  std::vector<double> compositions;
  double T_from = 0.0;
  double T_to = 0.0;
  std::vector<double> complements{};
  // An unsolved change whose bracket holds a jump of one of its phases'
  // energies (energy_jump.h), which is why it has no solution: that phase
  // (numbered from 1; 0 for none) and the jump (J/mol).
  int jumping_phase = 0;
  double jump = 0.0;
};

// A phase of a database that a binary leaves out, and why. Only one whose
// model is missing makes a map incomplete: a phase of other elements, or one
// left out on purpose, is not part of the diagram asked for.
struct LeftOutPhase {
  std::string name;
  std::string reason;
  bool model_missing = false;
};

struct PhaseMap {
  System system;
  Grid grid;
  std::vector<TieLine> tielines;               // sorted by T, then x_a
  std::vector<SinglePhaseRange> single_phase;  // sorted by T, then x_from
  std::vector<Invariant> invariants;           // sorted by T
  // A database's map: the elements A and B and their masses (g/mol).
  std::vector<std::string> elements;
  std::vector<double> masses;
  // A database's map: the database's text as read, so that a reader of the
  // map can form its phases' energies again (the system names them only).
  std::string database;
  // A database's map read at another pressure than the standard one: P in
  // its expressions, Pa, so that its reader forms the same energies.
  std::optional<double> pressure;
  // A database's map: the phases it is drawn without because their model is
  // missing; the map is incomplete when there are any.
  std::vector<LeftOutPhase> left_out;
};

// "eutectic", "peritectic", "monotectic", "eutectoid", "peritectoid",
// "syntectic", "congruent", "critical", "melting", "metatectic",
// "monotectoid", "congruent-transformation", "allotropic", "unsolved".
std::string_view kind_name(InvariantKind kind);

// Every kind, in declaration order.
inline constexpr InvariantKind kAllInvariantKinds[] = {
    InvariantKind::Eutectic,   InvariantKind::Peritectic,  InvariantKind::Monotectic,
    InvariantKind::Eutectoid,  InvariantKind::Peritectoid, InvariantKind::Syntectic,
    InvariantKind::Congruent,  InvariantKind::Critical,    InvariantKind::Melting,
    InvariantKind::Metatectic, InvariantKind::Monotectoid, InvariantKind::CongruentTransformation,
    InvariantKind::Allotropic, InvariantKind::Unsolved};

// Whether the map is complete: no change was left unsolved, and no phase left
// out for a missing model.
bool complete(const PhaseMap& map);

}  // namespace equilibrium
