// Inversion of a square matrix of 32-bit reals, with a flag for a nearly
// singular matrix instead of a failure.
//
// Matrices have N rows and M columns (INVERSE passes N for both), are indexed
// from 1 and stored column by column: element (i, j) lies at (i-1) + (j-1)*N.
#pragma once

#include <cstdint>

namespace numeric {

// Inverts the N x N matrix A into B (N >= 1). ISING is only ever set to 1, by
// a nearly singular matrix; the caller clears it before the call.
//   ISING still 0: B holds the inverse of A as it was on entry.
//   ISING = 1:     B holds the identity with the exchanges and eliminations of
//                  the completed steps applied (the search steps with it).
// A is work space: on return it holds the partly or fully eliminated matrix.
// An order below 1 leaves everything untouched.
void INVERSE(float* A, float* B, std::int32_t N, std::int32_t& ISING);

// The steps of INVERSE, in the order it takes them. K is the current step: the
// pivot column and the pivot row. SCALE holds N row scales.

// SCALE(I) = the largest |A(I, J)| over J = K..N, for I = K..N; ISING = 1 when
// one of them is below the tolerance (all rows are still scanned).
void I_AM_KING1(const float* A, float* SCALE, std::int32_t K, std::int32_t N, std::int32_t& ISING);

// Chooses the pivot row in column K by the largest scaled ratio; ISING = 1
// when that ratio is below the tolerance, else exchanges the chosen row with
// row K.
void PIVOT1(float* A, float* B, const float* SCALE, std::int32_t N, std::int32_t M, std::int32_t K,
            std::int32_t& ISING);

// Exchanges rows K and IP over all M columns, first in A, then in B.
void CHANGE1(float* A, float* B, std::int32_t N, std::int32_t M, std::int32_t K, std::int32_t IP);

// Subtracts multiples of row K from the rows below it, first in B, then in A.
void GAUSS1(float* A, float* B, std::int32_t N, std::int32_t M, std::int32_t K);

// Divides every row of A and B by its diagonal element, then back-eliminates
// in B, which then holds the inverse.
void JORDAN1(float* A, float* B, std::int32_t N, std::int32_t M);

}  // namespace numeric
