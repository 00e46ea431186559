// One phase's molar Gibbs energy and its derivatives at a fixed temperature,
// in double precision:
//
//   G(x) = (1−x)·GA + x·GB + R·T·[(1−x)·ln(1−x) + x·ln x] + x·(1−x)·Ω(x),
//   Ω(x) = L1 + L2·x + L3·x², R = 8.314 J/(mol·K),
//
// x the mole fraction of B, energies J/mol. Every coefficient is a + b·T, so
// each quantity is also linear in T at fixed x; `slope_in_T` gives the phase
// whose values are the derivatives with respect to T.
#pragma once

#include <memory>
#include <optional>

#include "equilibrium/phase_map.h"

namespace equilibrium {

class ModelCurve;

inline constexpr double kGasConstant = 8.314;

// A composition with its complement and both logarithms, each formed without
// cancellation even within 1e-300 of 0 or 1.
struct Composition {
  double x = 0.5;      // mole fraction of B
  double y = 0.5;      // 1 − x
  double ln_x = 0.0;
  double ln_y = 0.0;

  static Composition from_x(double x);
  // x = 1 / (1 + e^−u): the variable in which the Newton solvers move, so
  // that no step leaves (0, 1) and the logarithms stay linear near the ends.
  static Composition from_logit(double u);
  double logit() const { return ln_x - ln_y; }
};

// A phase at one temperature: the coefficients evaluated, R·T formed.
struct PhaseAtT {
  double GA = 0.0;
  double GB = 0.0;
  double L1 = 0.0, L2 = 0.0, L3 = 0.0;
  double RT = 0.0;
  // A database phase's curve; the coefficients above then hold only its
  // energies at the ends of its range (GA, GB), for scale.
  std::shared_ptr<const ModelCurve> model;
  // A database compound's composition: it exists there alone. The envelope
  // sees its stiff parabola, but a tangent to that parabola is off the point
  // by up to 1e-8, and past the end of the range when the compound is a pure
  // element and the line rises towards it, where no logit reaches: the
  // solvers hold such a phase at its point instead.
  std::optional<double> point;

  // Whether the curve keeps a minor fraction's relative digits however small:
  // an answer file's phase is formed from x and 1 − x as given; a database
  // curve is evaluated at x alone, so near x = 1 its 1 − x holds only about
  // 1e-16 absolutely, and a solver cannot ask more of it.
  bool keeps_minor_fraction() const { return model == nullptr; }

  static PhaseAtT of(const Phase& phase, double T);
  // The derivatives of every coefficient with respect to T (GA.b, ..., R):
  // for an answer file's phase the same at every T.
  static PhaseAtT slope_in_T(const Phase& phase);
  // The phase whose values are the derivatives with respect to T at T.
  static PhaseAtT slope_at(const Phase& phase, double T);

  double omega(double x) const { return L1 + x * (L2 + x * L3); }
  double omega_1(double x) const { return L2 + 2.0 * L3 * x; }

  double G(const Composition& c) const;
  double mu_A(const Composition& c) const;  // G − x·G′
  double mu_B(const Composition& c) const;  // G + (1−x)·G′
  double G_1(const Composition& c) const;   // dG/dx
  double G_2(const Composition& c) const;   // d²G/dx²
  double G_3(const Composition& c) const;
  double G_4(const Composition& c) const;
  // x·(1−x)·G″, finite at both ends: the curvature in the logit variable's units.
  double scaled_curvature(const Composition& c) const;
};

}  // namespace equilibrium
