#include "model/search.h"

#include "model/gibbs_residuals.h"
#include "model/residual_derivatives.h"
#include "model/third_phase_test.h"
#include "numeric/inverse.h"
#include "numeric/seconds_since_midnight.h"

namespace model {

NewtonPoint reference_newton_point(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T,
                                   const Point& XC) {
  // Column-major 2 x 2: (1,1), (2,1), (1,2), (2,2).
  float DF[4];
  // DF11 and DF21 take XC[0], and DF12 and DF22 take XC[1], so each column of the matrix belongs
  // to one composition.
  DF[0] = DF11(XC[0], tables, I, J, T);
  DF[2] = DF12(XC[1], tables, I, J, T);
  DF[1] = DF21(XC[0], tables, I, J, T);
  DF[3] = DF22(XC[1], tables, I, J, T);
  const float F1 = GF1(XC[0], XC[1], tables, I, J, T);
  const float F2 = GF2(XC[0], XC[1], tables, I, J, T);

  float DFINV[4];
  std::int32_t ISING = 0;
  numeric::INVERSE(DF, DFINV, 2, ISING);
  // The step is formed from DFINV even when it is flagged singular.
  const float DX1 = numeric::to_f32(static_cast<double>(DFINV[0]) * static_cast<double>(F1) +
                                    static_cast<double>(DFINV[2]) * static_cast<double>(F2));
  const float DX2 = numeric::to_f32(static_cast<double>(DFINV[1]) * static_cast<double>(F1) +
                                    static_cast<double>(DFINV[3]) * static_cast<double>(F2));
  return {{numeric::to_f32(static_cast<double>(XC[0]) - static_cast<double>(DX1)),
           numeric::to_f32(static_cast<double>(XC[1]) - static_cast<double>(DX2))},
          ISING};
}

bool undercut_by_some_phase(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T, const Point& X) {
  bool undercut = false;
  // K runs from 1 to NPHASE, so phase numbers count from 1. The loop has no early exit and runs to
  // the end even after the first undercut.
  for (std::int32_t K = 1; K <= tables.NPHASE; ++K) {
    if (K != I && GAP(I, K, X[0], tables, T) > 0) undercut = true;
    if (K != J && GAP(J, K, X[1], tables, T) > 0) undercut = true;
  }
  return undercut;
}

void SEARCH(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T, Point& X, std::int32_t& IFLAG,
            std::int32_t& ITER) {
  const auto SEED = static_cast<std::int32_t>(numeric::SECONDS_SINCE_MIDNIGHT(0.0f));
  iterate_newton([&](const Point& XC) { return reference_newton_point(tables, I, J, T, XC); }, SEED, X, ITER);
  // At the cap IFLAG keeps the value the caller passed in.
  if (ITER >= kIterationCap) return;
  if (!undercut_by_some_phase(tables, I, J, T, X)) IFLAG = 1;
}

}  // namespace model
