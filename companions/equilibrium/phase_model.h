// One phase of a system: the maker of its curves (phase_curve.h) at any
// temperature, and its state at a point (x, T) with the temperature
// derivatives the point, path and solidification calculations need. Each
// model is a type of its own (answer_file_phase.h, compound_phase.h,
// solution_phase.h, two_sublattice_phase.h, many_sublattice_phase.h);
// phase_models() builds the right one for each phase of a system.
//
// Units: x the mole fraction of B, T in K, energies J/mol.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "equilibrium/phase_curve.h"
#include "equilibrium/phase_map.h"

namespace equilibrium {

// G and its derivatives at one (x, T). μA and μB are given apart from G and
// G_x because at x = 0 or 1 one of them is finite while G_x is not.
struct PhaseState {
  double G = 0.0;
  double G_x = 0.0;     // ∂G/∂x
  double G_xx = 0.0;    // ∂²G/∂x²
  double G_T = 0.0;     // ∂G/∂T = −S
  double G_xT = 0.0;    // ∂²G/∂x∂T
  double G_TT = 0.0;    // ∂²G/∂T² = −Cp/T
  double mu_A = 0.0;    // G − x·G_x
  double mu_B = 0.0;    // G + (1 − x)·G_x
  double mu_A_T = 0.0;  // ∂μA/∂T
  double mu_B_T = 0.0;  // ∂μB/∂T

  double H(double T) const { return G - T * G_T; }
  double S() const { return -G_T + 0.0; }
  double Cp(double T) const { return -T * G_TT + 0.0; }  // + 0.0: no −0
};

// The compositions a phase can take, [from, to]; from == to for a compound.
struct CompositionRange {
  double from = 0.0;
  double to = 1.0;
};

// Pure energies that are lines a + b·T, where a model's are.
struct LinearEnds {
  Linear A;
  Linear B;
};

// A phase's state at any composition at one temperature. Points are taken
// temperature by temperature (an activity curve, a grid of points), and a
// model whose evaluation at T can be kept makes it once for all of them.
class PhaseStates {
 public:
  virtual ~PhaseStates() = default;
  virtual PhaseState at(double x) const = 0;
  // curve_at(T) and slope_at(T): kept where the states are, else made anew.
  virtual std::shared_ptr<const PhaseCurve> curve() const = 0;
  virtual std::shared_ptr<const PhaseCurve> slope() const = 0;
};

class PhaseModel {
 public:
  virtual ~PhaseModel() = default;
  virtual const std::string& name() const = 0;
  virtual bool liquid() const = 0;
  // R in J/(mol·K) as the phase's energies were formed with it: activities
  // are exp((μ − G°)/(R·T)) with the same R.
  virtual double gas_constant() const = 0;

  // The phase at T.
  virtual std::unique_ptr<const PhaseCurve> curve_at(double T) const = 0;
  // The curve whose values are the derivatives with respect to T at T.
  virtual std::unique_ptr<const PhaseCurve> slope_at(double T) const = 0;
  virtual PhaseState state_at(double x, double T) const = 0;
  // The same states as state_at(x, T) at every x, to the bit.
  virtual std::unique_ptr<const PhaseStates> states_at(double T) const;

  virtual CompositionRange range() const { return {}; }
  // A compound exists at one composition only: at its point the slope of
  // its curve says nothing of the line it lies on.
  virtual bool is_point() const { return false; }
  // As PhaseCurve::keeps_minor_fraction, at every temperature.
  virtual bool keeps_minor_fraction() const = 0;
  // Compositions the envelope's grid must hold for this phase: a compound's
  // point, the sharp bends of an ordered phase and samples close about them.
  virtual std::vector<double> grid_compositions() const { return {}; }

  // Where both pure energies are lines in T, the pure transitions are exact
  // crossings of lines (invariant_solver.h), and `leaving_slope` breaks the
  // tie between phases equal at an end: the slope of G − R·T·x·ln x as x
  // leaves x = 0 (end 0), or its mirror at x = 1 (end 1).
  virtual std::optional<LinearEnds> linear_ends() const { return std::nullopt; }
  virtual double leaving_slope(int end, double T) const;
};

using PhaseModels = std::vector<std::shared_ptr<const PhaseModel>>;

// The model of one phase of a system: its database model where it has one,
// else its answer file's coefficients.
std::shared_ptr<const PhaseModel> phase_model(const Phase& phase);
// The phases of `system` in its order, phase k + 1 at index k.
PhaseModels phase_models(const System& system);

}  // namespace equilibrium
