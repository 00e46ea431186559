// One Newton iteration of the common-tangent search for a fixed phase pair
// and temperature, at the cost of its logarithms.
//
// Method: GA, GB and the L values of both phases, and every quantity built
// from them alone (the differences of the pure energies, R*T, the constant
// partial sums of the series, Omega''), depend only on the pair and T, so
// they are formed once per search. At each point the series of each phase
// are formed once and shared by the residuals and the Jacobian; the 2 x 2
// Jacobian is inverted by the unrolled inversion; the step and the Newton
// point follow.
//
// Accuracy: every expression is the reference routines' own, evaluated in
// the same order from the same 32-bit quantities and rounded where they
// round, so residuals, Jacobian, inverse and Newton point are bit for bit
// those of GF1, GF2, DF11..DF22 and INVERSE (a test compares them on millions
// of points).
//
// Special cases: the search hands only points strictly inside the unit
// square, where every logarithm and division is defined.
#pragma once

#include <cstdint>

#include "model/newton_iteration.h"
#include "model/phase_tables.h"

namespace model {

// Everything one iteration forms, for comparison with the reference.
struct IterationValues {
  float F[2];      // GF1, GF2
  float DF[4];     // the Jacobian, column-major: DF11, DF21, DF12, DF22
  float DFINV[4];  // its inverse as the inversion leaves it
  NewtonPoint next;
};

// The iteration formed by the model routines one by one: the reference.
IterationValues reference_iteration(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T,
                                    const Point& XC);

class PairIteration {
 public:
  PairIteration(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T);

  IterationValues values(const Point& XC) const;
  NewtonPoint operator()(const Point& XC) const { return values(XC).next; }

 private:
  // The per-search constants of one phase's interaction series.
  struct Series {
    float omega_first;  // Omega's partial sum after its m = 1 term
    float L2;
    float L3;
    float slope_first;  // Omega''s partial sum after its m = 2 term
    float twice_L3;     // the m = 3 coefficient of Omega' and Omega''
    float curvature;    // Omega''
  };
  static Series series_constants(const PhaseTables& tables, std::int32_t p, float T);

  Series phase_I_;
  Series phase_J_;
  double pure_A_difference_;  // GA(I) - GA(J)
  double pure_B_difference_;  // GB(I) - GB(J)
  double RT_;
};

}  // namespace model
