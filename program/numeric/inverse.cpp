// INVERSE: Gauss-Jordan inversion with scaled partial pivoting over rows.
//
// Method: B starts as the identity. For K = 1..N-1 (once with K = 1 when
// N = 1): the scales of rows K..N over columns K..N are taken (I_AM_KING1),
// the pivot row is the one with the largest |A(I, K)| / SCALE(I) and is
// exchanged with row K (PIVOT1, CHANGE1), and multiples of row K are
// subtracted from the rows below (GAUSS1), in B before A. After the loop the
// last diagonal element is tested; then every row is divided by its diagonal
// element and the upper triangle is eliminated in B alone (JORDAN1).
//
// Every element of A and B, and SCALE, BIG, FACTOR and DIAG, is a 32-bit real
// rounded to nearest where it is stored; each update such as
// B(I, J) - FACTOR*B(K, J) is evaluated in double from 32-bit operands and
// rounded once. Exchanges copy bits.
//
// Pivot choice: BIG starts as the ratio of row K rounded to 32 bits. A later
// row takes over only when its ratio, formed in double and left unrounded, is
// strictly greater than BIG as stored. So a tie keeps the upper row when the
// ratio is a 32-bit value (ratio 1 is the common case), and an equal ratio
// that is not displaces the upper row exactly when rounding made BIG smaller.
//
// Special cases: a nearly singular matrix sets ISING = 1 in one of three
// strict tests against the 32-bit 5e-05: a row scale (I_AM_KING1), the best
// scaled ratio (PIVOT1), the last diagonal element (after the loop). The
// loop then stops, JORDAN1 is not called, and B keeps the identity with the
// completed exchanges and eliminations applied. No test can divide by zero:
// every divisor has passed one of them. A NaN compares unordered and never
// sets the flag. An ISING already 1 on entry stops the loop after the first
// scales: A is left as it was and B is the identity. An order below 1 is
// not a matrix; it returns at once without writing anything.
//
// Accuracy: that of Gauss-Jordan elimination with scaled partial pivoting in
// 32-bit storage; every diagonal element of A is exactly 1 after a successful
// call with N > 1.
#include "numeric/inverse.h"

#include <cmath>
#include <utility>
#include <vector>

#include "numeric/float32.h"

namespace numeric {

namespace {

// Position of element (i, j), both from 1, in a column-major table of n rows.
inline std::int64_t at(std::int32_t i, std::int32_t j, std::int32_t n) {
  return static_cast<std::int64_t>(i - 1) + static_cast<std::int64_t>(j - 1) * n;
}

inline double wide(float value) { return static_cast<double>(value); }

}  // namespace

void I_AM_KING1(const float* A, float* SCALE, std::int32_t K, std::int32_t N, std::int32_t& ISING) {
  for (std::int32_t I = K; I <= N; ++I) {
    SCALE[I - 1] = std::fabs(A[at(I, K, N)]);
    for (std::int32_t J = K + 1; J <= N; ++J) {
      if (std::fabs(A[at(I, J, N)]) > SCALE[I - 1]) SCALE[I - 1] = std::fabs(A[at(I, J, N)]);
    }
    if (SCALE[I - 1] < kTolerance) ISING = 1;
  }
}

void PIVOT1(float* A, float* B, const float* SCALE, std::int32_t N, std::int32_t M, std::int32_t K,
            std::int32_t& ISING) {
  std::int32_t IP = K;
  float BIG = to_f32(wide(std::fabs(A[at(K, K, N)])) / wide(SCALE[K - 1]));
  for (std::int32_t I = K + 1; I <= N; ++I) {
    const double ratio = std::fabs(wide(A[at(I, K, N)]) / wide(SCALE[I - 1]));
    if (ratio > wide(BIG)) {
      BIG = to_f32(ratio);
      IP = I;
    }
  }
  if (BIG < kTolerance) {
    ISING = 1;
  } else if (IP != K) {
    CHANGE1(A, B, N, M, K, IP);
  }
}

void CHANGE1(float* A, float* B, std::int32_t N, std::int32_t M, std::int32_t K, std::int32_t IP) {
  for (std::int32_t J = 1; J <= M; ++J) std::swap(A[at(K, J, N)], A[at(IP, J, N)]);
  for (std::int32_t J = 1; J <= M; ++J) std::swap(B[at(K, J, N)], B[at(IP, J, N)]);
}

void GAUSS1(float* A, float* B, std::int32_t N, std::int32_t M, std::int32_t K) {
  for (std::int32_t I = K + 1; I <= N; ++I) {
    const float FACTOR = to_f32(wide(A[at(I, K, N)]) / wide(A[at(K, K, N)]));
    for (std::int32_t J = 1; J <= M; ++J) {
      B[at(I, J, N)] = to_f32(wide(B[at(I, J, N)]) - wide(FACTOR) * wide(B[at(K, J, N)]));
    }
  }
  // A(I, K) is still untouched here, so FACTOR comes out as above.
  for (std::int32_t I = K + 1; I <= N; ++I) {
    const float FACTOR = to_f32(wide(A[at(I, K, N)]) / wide(A[at(K, K, N)]));
    for (std::int32_t J = K; J <= M; ++J) {
      A[at(I, J, N)] = to_f32(wide(A[at(I, J, N)]) - wide(FACTOR) * wide(A[at(K, J, N)]));
    }
  }
}

void JORDAN1(float* A, float* B, std::int32_t N, std::int32_t M) {
  if (N == 1) {
    B[0] = to_f32(wide(B[0]) / wide(A[0]));
    return;
  }
  for (std::int32_t L = 1; L <= N; ++L) {
    const float DIAG = A[at(L, L, N)];
    for (std::int32_t J = 1; J <= M; ++J) {
      A[at(L, J, N)] = to_f32(wide(A[at(L, J, N)]) / wide(DIAG));
      B[at(L, J, N)] = to_f32(wide(B[at(L, J, N)]) / wide(DIAG));
    }
  }
  // The upper triangle of A is read here but not cleared.
  for (std::int32_t I = N; I >= 2; --I) {
    for (std::int32_t L = I - 1; L >= 1; --L) {
      for (std::int32_t J = 1; J <= N; ++J) {
        B[at(L, J, N)] = to_f32(wide(B[at(L, J, N)]) - wide(A[at(L, I, N)]) * wide(B[at(I, J, N)]));
      }
    }
  }
}

void INVERSE(float* A, float* B, std::int32_t N, std::int32_t& ISING) {
  if (N < 1) return;

  for (std::int32_t J = 1; J <= N; ++J) {
    for (std::int32_t I = 1; I <= N; ++I) B[at(I, J, N)] = 0.0f;
  }
  for (std::int32_t I = 1; I <= N; ++I) B[at(I, I, N)] = 1.0f;

  std::vector<float> SCALE(static_cast<std::size_t>(N));
  std::int32_t K = 1;
  do {
    I_AM_KING1(A, SCALE.data(), K, N, ISING);
    if (ISING != 1) PIVOT1(A, B, SCALE.data(), N, N, K, ISING);
    if (ISING == 1) break;
    if (K < N) GAUSS1(A, B, N, N, K);
    ++K;
  } while (K < N);

  if (std::fabs(A[at(N, N, N)]) < kTolerance) ISING = 1;
  if (ISING != 1) JORDAN1(A, B, N, N);
}

}  // namespace numeric
