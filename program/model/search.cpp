/*
 * Runs the common-tangent search for one phase pair. SEARCH steps with a PairIteration and
 * SEARCH_REFERENCE with reference_iteration; both go through search_with, which seeds the
 * restarts, iterates, and then tests a converged point against every phase with GAP. IFLAG is only
 * ever set to 1, never cleared.
 */
#include "model/search.h"

#include "model/pair_iteration.h"
#include "model/third_phase_test.h"
#include "numeric/seconds_since_midnight.h"

namespace model {

bool undercut_by_some_phase(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T, const Point& X) {
  bool undercut = false;
  for (std::int32_t K = 1; K <= tables.NPHASE; ++K) {
    if (K != I && GAP(I, K, X[0], tables, T) > 0) undercut = true;
    if (K != J && GAP(J, K, X[1], tables, T) > 0) undercut = true;
  }
  return undercut;
}

namespace {

// Seeds the restarts from the clock, iterates, and asks every phase about a
// converged answer.
template <class NewtonStep>
void search_with(NewtonStep&& newton_point, const PhaseTables& tables, std::int32_t I, std::int32_t J, float T,
                 Point& X, std::int32_t& IFLAG, std::int32_t& ITER) {
  // The cast drops the fraction of a second.
  const auto SEED = static_cast<std::int32_t>(numeric::SECONDS_SINCE_MIDNIGHT(0.0f));
  iterate_newton(newton_point, SEED, X, ITER);
  // Convergence met at iteration 100000 or 100001 also lands here, so X is left unchecked and
  // IFLAG untouched.
  if (ITER >= kIterationCap) return;
  if (!undercut_by_some_phase(tables, I, J, T, X)) IFLAG = 1;
}

}  // namespace

void SEARCH(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T, Point& X, std::int32_t& IFLAG,
            std::int32_t& ITER) {
  // The temporary PairIteration forms its constants before the first iteration and lives until
  // search_with returns.
  search_with(PairIteration(tables, I, J, T), tables, I, J, T, X, IFLAG, ITER);
}

void SEARCH_REFERENCE(const PhaseTables& tables, std::int32_t I, std::int32_t J, float T, Point& X, std::int32_t& IFLAG,
                      std::int32_t& ITER) {
  auto reference = [&](const Point& XC) { return reference_iteration(tables, I, J, T, XC).next; };
  search_with(reference, tables, I, J, T, X, IFLAG, ITER);
}

}  // namespace model
