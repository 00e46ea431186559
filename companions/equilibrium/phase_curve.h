// One phase at one temperature, as the envelope and the solvers see every
// phase: its molar Gibbs energy and x-derivatives at a composition, the
// energies at the ends of its range, its single point where it has one, and
// whether it keeps a minor fraction's digits. Nothing here says which model
// the curve came from; PhaseModel (phase_model.h) makes curves.
//
// Units: x the mole fraction of B, energies J/mol.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace equilibrium {

// A composition with its complement and both logarithms, each formed without
// cancellation even within 1e-300 of 0 or 1.
struct Composition {
  double x = 0.5;  // mole fraction of B
  double y = 0.5;  // 1 − x
  double ln_x = 0.0;
  double ln_y = 0.0;

  static Composition from_x(double x);
  // x = 1 / (1 + e^−u): the variable in which the Newton solvers move, so
  // that no step leaves (0, 1) and the logarithms stay linear near the ends.
  static Composition from_logit(double u);
  // x with the complement a solver kept to its relative digits (1 − x
  // formed from x holds only about 1e-16 of 1 near x = 1): y is taken where
  // x > 1/2 and is the smaller.
  static Composition from_x_and_complement(double x, double y);
  double logit() const { return ln_x - ln_y; }
};

class PhaseCurve {
 public:
  virtual ~PhaseCurve() = default;

  virtual double G(const Composition& c) const = 0;
  // G at every composition of `at` into `out` (as long): the envelope's
  // samples in one call, so that its loop over them makes no virtual call.
  virtual void G_each(std::span<const Composition> at, std::span<double> out) const = 0;
  virtual double mu_A(const Composition& c) const = 0;  // G − x·G′
  virtual double mu_B(const Composition& c) const = 0;  // G + (1−x)·G′
  virtual double G_1(const Composition& c) const = 0;   // dG/dx
  virtual double G_2(const Composition& c) const = 0;   // d²G/dx²
  virtual double G_3(const Composition& c) const = 0;
  virtual double G_4(const Composition& c) const = 0;
  // x·(1−x)·G″, finite at both ends: the curvature in the logit variable's units.
  virtual double scaled_curvature(const Composition& c) const = 0;

  // The energy at the end of the phase's range nearest x = 0 (or x = 1):
  // pure A's (pure B's) where the range reaches it.
  virtual double G_end_A() const = 0;
  virtual double G_end_B() const = 0;
  // The larger of `largest` and the magnitudes of the energies that set the
  // curve's scale, for the envelope's tolerance.
  virtual double energy_scale(double largest) const = 0;

  // A compound's composition: it exists there alone. The envelope sees a
  // stiff parabola about it, but a tangent to that parabola is off the point
  // by up to 1e-8, and past the end of the range when the compound is a pure
  // element and the line rises towards it, where no logit reaches: the
  // solvers hold such a phase at its point instead.
  virtual std::optional<double> point() const { return std::nullopt; }

  // The compositions the curve spans: a sublattice of one element keeps a
  // phase such as (A)2(A,B)1 from reaching x = 1 (here x ≤ 1/3), and its G
  // is +∞ past that end. Solvers move inside these bounds.
  virtual double x_lowest() const { return 0.0; }
  virtual double x_highest() const { return 1.0; }

  // Whether the curve keeps a minor fraction's relative digits however small:
  // one formed from x and 1 − x as given does; one evaluated at x alone holds
  // only about 1e-16 of 1 − x near x = 1, and a solver cannot ask more of it.
  virtual bool keeps_minor_fraction() const = 0;
};

// Every PhaseCurve but G_each, which it forms from the curve's own G without
// a virtual call: Curve derives from Batched<Curve> and is final.
template <typename Curve>
class Batched : public PhaseCurve {
 public:
  void G_each(std::span<const Composition> at, std::span<double> out) const override {
    const Curve& self = static_cast<const Curve&>(*this);
    for (std::size_t i = 0; i < at.size(); ++i) out[i] = self.Curve::G(at[i]);
  }
};

}  // namespace equilibrium
