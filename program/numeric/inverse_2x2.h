// INVERSE of order 2, written out step by step for the search's Jacobian.
//
// Method: exactly the steps of the general routine for N = 2 (row scales and
// the first singularity test, the pivot choice with its unrounded double
// ratio against the 32-bit BIG and the second test, the row exchange, the
// elimination of B before A, the test of the last diagonal element, the
// normalisation and back elimination), with every 32-bit rounding where the
// general routine makes it. Nothing is allocated.
//
// Special cases: as the general routine; on a singular matrix B holds the
// identity with the completed steps applied, and ISING is set to 1 (never
// cleared).
//
// Accuracy: bit for bit the general routine's B and ISING, which a test
// checks on millions of matrices.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "numeric/float32.h"

namespace numeric {

// A and B column-major: A[0] = A(1,1), A[1] = A(2,1), A[2] = A(1,2), A[3] = A(2,2).
inline void inverse_2x2(float A[4], float B[4], std::int32_t& ISING) {
  auto wide = [](float v) { return static_cast<double>(v); };
  B[0] = 1.0f;
  B[1] = 0.0f;
  B[2] = 0.0f;
  B[3] = 1.0f;

  float scale1 = std::fabs(A[0]);
  if (std::fabs(A[2]) > scale1) scale1 = std::fabs(A[2]);
  if (scale1 < kTolerance) ISING = 1;
  float scale2 = std::fabs(A[1]);
  if (std::fabs(A[3]) > scale2) scale2 = std::fabs(A[3]);
  if (scale2 < kTolerance) ISING = 1;

  if (ISING != 1) {
    float BIG = to_f32(wide(std::fabs(A[0])) / wide(scale1));
    bool exchange = false;
    const double ratio = std::fabs(wide(A[1]) / wide(scale2));
    if (ratio > wide(BIG)) {
      BIG = to_f32(ratio);
      exchange = true;
    }
    if (BIG < kTolerance) {
      ISING = 1;
    } else if (exchange) {
      std::swap(A[0], A[1]);
      std::swap(A[2], A[3]);
      std::swap(B[0], B[1]);
      std::swap(B[2], B[3]);
    }
  }
  if (ISING != 1) {
    const float FACTOR = to_f32(wide(A[1]) / wide(A[0]));
    B[1] = to_f32(wide(B[1]) - wide(FACTOR) * wide(B[0]));
    B[3] = to_f32(wide(B[3]) - wide(FACTOR) * wide(B[2]));
    A[1] = to_f32(wide(A[1]) - wide(FACTOR) * wide(A[0]));
    A[3] = to_f32(wide(A[3]) - wide(FACTOR) * wide(A[2]));
  }

  if (std::fabs(A[3]) < kTolerance) ISING = 1;
  if (ISING == 1) return;

  const float diag1 = A[0];
  A[0] = to_f32(wide(A[0]) / wide(diag1));
  B[0] = to_f32(wide(B[0]) / wide(diag1));
  A[2] = to_f32(wide(A[2]) / wide(diag1));
  B[2] = to_f32(wide(B[2]) / wide(diag1));
  const float diag2 = A[3];
  A[1] = to_f32(wide(A[1]) / wide(diag2));
  B[1] = to_f32(wide(B[1]) / wide(diag2));
  A[3] = to_f32(wide(A[3]) / wide(diag2));
  B[3] = to_f32(wide(B[3]) / wide(diag2));
  B[0] = to_f32(wide(B[0]) - wide(A[2]) * wide(B[1]));
  B[2] = to_f32(wide(B[2]) - wide(A[2]) * wide(B[3]));
}

}  // namespace numeric
