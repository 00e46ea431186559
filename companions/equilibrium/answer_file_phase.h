// A phase of an answer file: its molar Gibbs energy
//
//   G(x) = (1−x)·GA + x·GB + R·T·[(1−x)·ln(1−x) + x·ln x] + x·(1−x)·Ω(x),
//   Ω(x) = L1 + L2·x + L3·x², R = 8.314 J/(mol·K),
//
// x the mole fraction of B, energies J/mol. Every coefficient is a + b·T, so
// each quantity is also linear in T at fixed x: the slope curve is the same
// formula with every coefficient replaced by its b (R·T by R).
#pragma once

#include <memory>

#include "equilibrium/phase_model.h"

namespace equilibrium {

inline constexpr double kGasConstant = 8.314;

// The phase at one temperature: the coefficients evaluated, R·T formed.
class AnswerFileCurve final : public Batched<AnswerFileCurve> {
 public:
  AnswerFileCurve(double GA, double GB, double L1, double L2, double L3, double RT)
      : GA_(GA), GB_(GB), L1_(L1), L2_(L2), L3_(L3), RT_(RT) {}
  static AnswerFileCurve of(const Phase& phase, double T);
  // The derivatives of every coefficient with respect to T (GA.b, ..., R):
  // the same at every T.
  static AnswerFileCurve slope_in_T(const Phase& phase);

  double omega(double x) const { return L1_ + x * (L2_ + x * L3_); }
  double omega_1(double x) const { return L2_ + 2.0 * L3_ * x; }

  double G(const Composition& c) const override;
  double mu_A(const Composition& c) const override;
  double mu_B(const Composition& c) const override;
  double G_1(const Composition& c) const override;
  double G_2(const Composition& c) const override;
  double G_3(const Composition& c) const override;
  double G_4(const Composition& c) const override;
  double scaled_curvature(const Composition& c) const override;
  double G_end_A() const override { return GA_; }
  double G_end_B() const override { return GB_; }
  double energy_scale(double largest) const override;
  bool keeps_minor_fraction() const override { return true; }

 private:
  double GA_, GB_, L1_, L2_, L3_, RT_;
};

// Every coefficient a + b·T, so at fixed x the energy is linear in T,
// G_TT = 0 and each phase's own Cp is 0.
class AnswerFilePhase final : public PhaseModel {
 public:
  explicit AnswerFilePhase(Phase phase) : phase_(std::move(phase)) {}
  const std::string& name() const override { return phase_.name; }
  bool liquid() const override { return phase_.liquid; }
  double gas_constant() const override { return kGasConstant; }
  std::unique_ptr<const PhaseCurve> curve_at(double T) const override;
  std::unique_ptr<const PhaseCurve> slope_at(double T) const override;
  PhaseState state_at(double x, double T) const override;
  bool keeps_minor_fraction() const override { return true; }
  std::optional<LinearEnds> linear_ends() const override { return LinearEnds{phase_.GA, phase_.GB}; }
  double leaving_slope(int end, double T) const override;

 private:
  Phase phase_;
};

}  // namespace equilibrium
