// One phase as the calculations at a point see it: its molar Gibbs energy and
// the derivatives they need at a composition and temperature. Answer-file
// phases are one kind; a phase read from a database is another, and the point,
// path and solidification calculations take either through this interface.
//
// Units: x the mole fraction of B, T in K, energies J/mol.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "equilibrium/phase_map.h"

namespace equilibrium {

// G and its derivatives at one (x, T). μA and μB are given apart from G and
// G_x because at x = 0 or 1 one of them is finite while G_x is not.
struct PhaseState {
  double G = 0.0;
  double G_x = 0.0;    // ∂G/∂x
  double G_xx = 0.0;   // ∂²G/∂x²
  double G_T = 0.0;    // ∂G/∂T = −S
  double G_xT = 0.0;   // ∂²G/∂x∂T
  double G_TT = 0.0;   // ∂²G/∂T² = −Cp/T
  double mu_A = 0.0;   // G − x·G_x
  double mu_B = 0.0;   // G + (1 − x)·G_x
  double mu_A_T = 0.0; // ∂μA/∂T
  double mu_B_T = 0.0; // ∂μB/∂T

  double H(double T) const { return G - T * G_T; }
  double S() const { return -G_T + 0.0; }
  double Cp(double T) const { return -T * G_TT + 0.0; }  // + 0.0: no −0
};

class PhaseModel {
 public:
  virtual ~PhaseModel() = default;
  virtual const std::string& name() const = 0;
  virtual bool liquid() const = 0;
  // R in J/(mol·K) as the phase's energies were formed with it: activities
  // are exp((μ − G°)/(R·T)) with the same R.
  virtual double gas_constant() const = 0;
  virtual PhaseState at(double x, double T) const = 0;
  // A compound exists at one composition only: at its point the slope of
  // its curve says nothing of the line it lies on.
  virtual bool is_point() const { return false; }
};

// A phase of an answer file: every coefficient a + b·T, so at fixed x the
// energy is linear in T, G_TT = 0 and each phase's own Cp is 0.
class AnswerFilePhase final : public PhaseModel {
 public:
  explicit AnswerFilePhase(Phase phase) : phase_(std::move(phase)) {}
  const std::string& name() const override { return phase_.name; }
  bool liquid() const override { return phase_.liquid; }
  double gas_constant() const override;
  PhaseState at(double x, double T) const override;

 private:
  Phase phase_;
};

// The phases of `system` in its order, phase k + 1 at index k: a phase with
// a database model as a DatabasePhase, any other as an AnswerFilePhase.
std::vector<std::unique_ptr<PhaseModel>> phase_models(const System& system);

}  // namespace equilibrium
