/*
 * Forms one Newton iteration of a phase pair in two ways that must agree bit for bit.
 * reference_iteration calls the model routines point by point. PairIteration forms its per-search
 * constants once in the constructor, and values() then rebuilds the series, residuals and Jacobian
 * inline from them. Both hand the inverse and the residuals to newton_point, which gives the next
 * point. A PairIteration keeps no state between calls to values.
 */
#include "model/pair_iteration.h"

#include <cmath>

#include "model/gibbs_residuals.h"
#include "model/interaction_series.h"
#include "model/residual_derivatives.h"
#include "numeric/float32.h"
#include "numeric/inverse.h"
#include "numeric/inverse_2x2.h"

namespace model {

namespace {

using numeric::to_f32;

inline double wide(float value) { return static_cast<double>(value); }

// DFINV is column-major, so DFINV[2] is row 1, column 2. Each step component is rounded to 32 bits
// before it is subtracted, and the new point is rounded again; ISING passes through unchanged.
NewtonPoint newton_point(const Point& XC, const float DFINV[4], const float F[2], std::int32_t ISING) {
  const float DX1 = to_f32(wide(DFINV[0]) * wide(F[0]) + wide(DFINV[2]) * wide(F[1]));
  const float DX2 = to_f32(wide(DFINV[1]) * wide(F[0]) + wide(DFINV[3]) * wide(F[1]));
  return {{to_f32(wide(XC[0]) - wide(DX1)), to_f32(wide(XC[1]) - wide(DX2))}, ISING};
}

}  // namespace

IterationValues reference_iteration(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T,
                                    const Point& XC) {
  IterationValues v{};
  // DF is filled column-major, so slot 1 holds DF21 and slot 2 holds DF12.
  v.DF[0] = DF11(XC[0], tables, I, J, T);
  v.DF[2] = DF12(XC[1], tables, I, J, T);
  v.DF[1] = DF21(XC[0], tables, I, J, T);
  v.DF[3] = DF22(XC[1], tables, I, J, T);
  v.F[0] = GF1(XC[0], XC[1], tables, I, J, T);
  v.F[1] = GF2(XC[0], XC[1], tables, I, J, T);
  // The inversion works on the copy A, so v.DF stays as formed whatever INVERSE does with its
  // input.
  float A[4] = {v.DF[0], v.DF[1], v.DF[2], v.DF[3]};
  std::int32_t ISING = 0;
  numeric::INVERSE(A, v.DFINV, 2, ISING);
  // The step is formed from DFINV even when it is flagged singular.
  v.next = newton_point(XC, v.DFINV, v.F, ISING);
  return v;
}

PairIteration::Series PairIteration::series_constants(const PhaseTables& tables, std::int32_t p, float T) {
  const InteractionParameters L = interaction_parameters(tables, p, T);
  Series s{};
  // The partial sums start from a 32-bit zero; adding to it is kept as it is
  // (it turns a -0 coefficient into +0, as the reference series do).
  s.omega_first = to_f32(0.0 + wide(L.L[0]) * 1.0);
  s.L2 = L.L[1];
  s.L3 = L.L[2];
  // Omega' starts with its m = 2 term, since m = 1 has factor 0: coefficient L2 times x^0, added
  // to the 32-bit zero.
  s.slope_first = to_f32(0.0 + wide(L.L[1]) * 1.0);
  s.twice_L3 = to_f32(2.0 * wide(L.L[2]));
  // Omega'' has only its m = 3 term: 2*L3 rounded, times x^0 = 1, added to zero, as series does at
  // order 2.
  s.curvature = to_f32(0.0 + wide(s.twice_L3) * 1.0);
  return s;
}

PairIteration::PairIteration(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T)
    : phase_I_(series_constants(tables, I, T)), phase_J_(series_constants(tables, J, T)) {
  const float GA_I = numeric::linear_in_T(tables.GPURE(I, 1, 1), tables.GPURE(I, 1, 2), T);
  const float GA_J = numeric::linear_in_T(tables.GPURE(J, 1, 1), tables.GPURE(J, 1, 2), T);
  const float GB_I = numeric::linear_in_T(tables.GPURE(I, 2, 1), tables.GPURE(I, 2, 2), T);
  const float GB_J = numeric::linear_in_T(tables.GPURE(J, 2, 1), tables.GPURE(J, 2, 2), T);
  // The pure energies are rounded to 32 bits, but their difference is kept in double, as GF1 and
  // GF2 form it.
  pure_A_difference_ = wide(GA_I) - wide(GA_J);
  pure_B_difference_ = wide(GB_I) - wide(GB_J);
  RT_ = wide(numeric::kGasConstant) * wide(T);
}

IterationValues PairIteration::values(const Point& XC) const {
  const double u1 = wide(XC[0]);
  const double u2 = wide(XC[1]);
  // 1 - x in double, as the model routines form it: exact for a 32-bit x of
  // at least 2^-30, rounded alike for a smaller one.
  const double v1 = 1.0 - u1;
  const double v2 = 1.0 - u2;

  // Omega and Omega' of each phase at its composition, 32-bit partial sums.
  const Series& P = phase_I_;
  const Series& Q = phase_J_;
  // The m = 2 and m = 3 terms use x and x*x in double in place of POWER_INT; each partial sum is
  // rounded to 32 bits.
  const double W_I = wide(to_f32(wide(to_f32(wide(P.omega_first) + wide(P.L2) * u1)) + wide(P.L3) * (u1 * u1)));
  const double W_J = wide(to_f32(wide(to_f32(wide(Q.omega_first) + wide(Q.L2) * u2)) + wide(Q.L3) * (u2 * u2)));
  const double S_I = wide(to_f32(wide(P.slope_first) + wide(P.twice_L3) * u1));
  const double S_J = wide(to_f32(wide(Q.slope_first) + wide(Q.twice_L3) * u2));
  const double C_I = wide(P.curvature);
  const double C_J = wide(Q.curvature);
  const double RT = RT_;

  IterationValues v;
  // The same expressions as DF11, DF12, DF21 and DF22, in the same slot order; phase J's entries
  // use x2.
  v.DF[0] = to_f32(2.0 * u1 * (W_I - v1 * S_I) - RT / v1 + u1 * u1 * (2.0 * S_I - v1 * C_I));
  v.DF[2] = to_f32(RT / v2 - 2.0 * u2 * (W_J - v2 * S_J) - u2 * u2 * (2.0 * S_J - v2 * C_J));
  v.DF[1] = to_f32(RT / u1 - 2.0 * v1 * (W_I + u1 * S_I) + v1 * v1 * (2.0 * S_I + u1 * C_I));
  v.DF[3] = to_f32(2.0 * v2 * (W_J + u2 * S_J) - RT / u2 - v2 * v2 * (2.0 * S_J + u2 * C_J));
  // std::log is called directly, so an x outside (0, 1) gives a NaN or infinity here instead of
  // NATURAL_LOG's report.
  v.F[0] = to_f32(pure_A_difference_ + RT * std::log(v1) - RT * std::log(v2) + u1 * u1 * (W_I - v1 * S_I) -
                  u2 * u2 * (W_J - v2 * S_J));
  v.F[1] = to_f32(pure_B_difference_ + RT * std::log(u1) - RT * std::log(u2) + v1 * v1 * (W_I + u1 * S_I) -
                  v2 * v2 * (W_J + u2 * S_J));

  float A[4] = {v.DF[0], v.DF[1], v.DF[2], v.DF[3]};
  std::int32_t ISING = 0;
  // The unrolled inversion sets ISING as INVERSE would.
  numeric::inverse_2x2(A, v.DFINV, ISING);
  v.next = newton_point(XC, v.DFINV, v.F, ISING);
  return v;
}

}  // namespace model
