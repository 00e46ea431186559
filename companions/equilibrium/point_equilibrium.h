// The stable state of one alloy at one temperature: which phases, of what
// composition and in what amounts, the chemical potentials and activities of
// both components, and G, H, S and Cp of every phase and of the whole.
//
// Units: x the mole fraction of B, T in K, energies J/mol, entropies and heat
// capacities J/(mol·K), amounts mole fractions of the whole alloy.
#pragma once

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "equilibrium/lower_envelope.h"
#include "equilibrium/phase_map.h"
#include "equilibrium/phase_model.h"

namespace equilibrium {

// Molar properties. A value that the equilibrium leaves open is NaN.
struct Properties {
  double G = 0.0;
  double H = 0.0;
  double S = 0.0;
  double Cp = 0.0;
};

struct PhaseAtPoint {
  int phase = 0;        // numbered from 1
  double x = 0.0;       // its composition
  double amount = 0.0;  // moles of it per mole of alloy; NaN on an invariant
  Properties properties;
  // 1 − x to its relative digits where the tie-line keeps it, else NaN: a
  // composition within 1e-16 of 1 is 1 in x alone.
  double y = std::numeric_limits<double>::quiet_NaN();
};

struct PointEquilibrium {
  double T = 0.0;
  double x = 0.0;
  std::vector<PhaseAtPoint> phases;  // in order of composition
  // Set when (T, x) lies on a three-phase invariant line: the three phases
  // are given and their amounts are open, as are the mixture's H, S and Cp.
  std::optional<InvariantKind> invariant;
  double mu_A = 0.0, mu_B = 0.0;
  double a_A = 0.0, a_B = 0.0;
  std::array<int, 2> reference{};  // the phases whose pure A and pure B have activity 1
  // The mixture, at fixed overall composition. Its Cp is dH/dT along the
  // equilibrium: in a two-phase field it holds the heat that the shifting
  // amounts and compositions of the phases take up, so it is the heat
  // capacity a calorimeter measures on slow heating, not the mean of the
  // phases' own Cp.
  Properties mixture;
};

// Computes points of one system: the envelope and the phases' energies from
// `solver` (its models), the invariant lines from `invariants`.
class PointCalculator {
 public:
  PointCalculator(EnvelopeSolver& solver, std::span<const Invariant> invariants);

  // `reference`: the phases (from 1) of pure A and of pure B taken as activity
  // 1; by default the phase of lowest energy of each pure component at T.
  // x must lie in [0, 1]; the caller checks T against its range.
  PointEquilibrium at(double T, double x, std::optional<std::array<int, 2>> reference = std::nullopt) const;

  // The envelope's state at (T, x) without the derived quantities: the
  // phases, compositions and amounts (used along paths).
  std::vector<PhaseAtPoint> phases_at(const Envelope& envelope, double x) const;

  const Invariant* invariant_at(double T, double x) const;

  // The phase of lowest energy of pure A (x = 0) or pure B (x = 1) at T.
  int stable_pure_phase(double T, double x) const;

  EnvelopeSolver& solver() const { return solver_; }
  // The system's phases, phase k + 1 at index k.
  const PhaseModels& phases() const { return solver_.models(); }

 private:
  EnvelopeSolver& solver_;
  const PhaseModels& phases_;
  std::span<const Invariant> invariants_;
  // The envelope of the temperature asked last: points along x at one T (an
  // activity curve, a grid of points taken T by T) make it once.
  mutable std::optional<std::pair<double, Envelope>> last_envelope_;
  const Envelope& envelope_at(double T) const;
  // Likewise the phases of pure A and pure B stable at the temperature asked last.
  mutable std::optional<std::pair<double, std::array<int, 2>>> last_pure_;
  std::array<int, 2> stable_pure_phases(double T) const;
  // Likewise each phase's states at the temperature asked last, made when
  // first asked for.
  mutable double states_T_ = 0.0;
  mutable std::vector<std::unique_ptr<const PhaseStates>> states_;
  const PhaseStates& states_at(int phase, double T) const;
};

}  // namespace equilibrium
