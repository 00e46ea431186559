// Gauss-Jordan inversion with scaled partial pivoting: the inverse, the pivot
// choice, the singularity flag, and what A and B hold afterwards, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "numeric/float32.h"
#include "numeric/inverse.h"

namespace {

// Matrices are written row by row below and stored column by column for
// INVERSE.
std::vector<float> column_major(const std::vector<float>& rows, int n) {
  std::vector<float> stored(rows.size());
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) stored[static_cast<std::size_t>(i + j * n)] = rows[static_cast<std::size_t>(i * n + j)];
  }
  return stored;
}

// Row by row, each value as its bit pattern; every NaN is shown as one value
// so that a NaN is expected without fixing its payload.
std::vector<std::uint32_t> row_bits(const std::vector<float>& stored, int n) {
  std::vector<std::uint32_t> bits;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const float v = stored[static_cast<std::size_t>(i + j * n)];
      bits.push_back(std::isnan(v) ? 0x7fc00000u : std::bit_cast<std::uint32_t>(v));
    }
  }
  return bits;
}

std::vector<std::uint32_t> bits_of(const std::vector<float>& rows) {
  std::vector<std::uint32_t> bits;
  for (float v : rows) bits.push_back(std::isnan(v) ? 0x7fc00000u : std::bit_cast<std::uint32_t>(v));
  return bits;
}

struct Case {
  const char* name;
  int n;
  std::vector<float> a;  // the matrix on entry, row by row
  std::int32_t ising_in;
  std::int32_t ising_out;
  std::vector<float> b;        // B on return, row by row, bit for bit
  std::vector<float> a_after;  // A on return, row by row
};

TEST(Inverse, InvertsOrFlagsEveryCaseBitForBit) {
  const float tol = numeric::kTolerance;          // 4.99999987e-05
  const float below = std::nextafter(tol, 0.0f);  // the next 32-bit value down
  const float inv_tol = 20000.0f;                 // 1/tol rounded to 32 bits
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"the identity needs no exchange", 2, {1, 0, 0, 1}, 0, 0, {1, 0, 0, 1}, {1, 0, 0, 1}},
      {"swapped unit rows are exchanged back", 2, {0, 1, 1, 0}, 0, 0, {0, 1, 1, 0}, {1, 0, 0, 1}},
      {"the larger scaled ratio below takes the pivot (0.75 over 0.5)",
       2,
       {1, 2, 3, 4},
       0,
       0,
       {-0x1.000002p+1f, 0x1.000002p+0f, 0x1.800002p+0f, -0x1.000002p-1f},
       {1, 0x1.555556p+0f, -0x1.800002p-25f, 1}},
      {"an equal ratio of 1 keeps the upper row", 2, {2, 1, 1, 1}, 0, 0, {1, -1, -1, 2}, {1, 0.5f, 0, 1}},
      {"an equal ratio rounded down into BIG (0.7) lets the lower row take over",
       2,
       {7, 10, 7, -10},
       0,
       0,
       {0x1.24924ap-4f, 0x1.24924ap-4f, 0x1.99999ap-5f, -0x1.99999ap-5f},
       {1, -0x1.6db6dcp+0f, 0, 1}},
      {"an equal ratio rounded up into BIG (1/3) keeps the upper row",
       2,
       {1, 3, 1, -3},
       0,
       0,
       {0.5f, 0.5f, 0x1.555556p-3f, -0x1.555556p-3f},
       {1, 3, -0.0f, 1}},
      {"an order-3 matrix exchanges rows at both steps",
       3,
       {0, 0, 2, 1, 1, 0, 2, 0, 1},
       0,
       0,
       {-0.25f, 0, 0.5f, 0.25f, 1, -0.5f, 0.5f, 0, 0},
       {1, 1, 0, -0.0f, 1, -0.5f, 0, 0, 1}},
      // Step 1 leaves different rounding residues in column 1 of rows 2 and
      // 3; the exchange at step 2 carries them along with their rows.
      {"an exchange at a later step moves whole rows, eliminated columns included",
       3,
       {3, 1, 1, 1, 0.5f, 2, 2, 3, 1},
       0,
       0,
       {0x1.e9bd3ap-2f, -0x1.642c86p-3f, -0x1.0b2166p-3f, -0x1.0b2164p-2f, -0x1.642c86p-4f, 0x1.bd37a8p-2f,
        -0x1.642c88p-3f, 0x1.37a6f6p-1f, -0x1.642c86p-5f},
       {1, 0x1.555556p-2f, 0x1.555556p-2f, -0x1.b6db6ep-26f, 1, 0x1.249248p-3f, -0x1.37a6f6p-26f, 0x1.dae606p-29f, 1}},
      {"order 1 is the reciprocal and leaves A", 1, {4}, 0, 0, {0.25f}, {4}},
      {"order 1 below the tolerance is singular", 1, {4e-05f}, 0, 1, {1}, {4e-05f}},
      {"a NaN compares unordered and never sets the flag", 1, {nan}, 0, 0, {nan}, {nan}},

      // Singular matrices: B is the identity with the completed steps applied.
      {"a zero row fails at the first scales", 2, {0, 0, 1, 1}, 0, 1, {1, 0, 0, 1}, {0, 0, 1, 1}},
      {"equal rows fail at the last diagonal after one elimination",
       2,
       {1, 1, 1, 1},
       0,
       1,
       {1, 0, -1, 1},
       {1, 1, 0, 0}},
      {"a flag already set stops the work before the first pivot", 2, {2, 1, 1, 1}, 1, 1, {1, 0, 0, 1}, {2, 1, 1, 1}},

      // Each of the three tests is a strict "less than" against the 32-bit
      // tolerance: a value equal to it passes, the next one down fails.
      {"a row scale at the tolerance passes", 2, {tol, 0, 0, 1}, 0, 0, {inv_tol, 0, 0, 1}, {1, 0, 0, 1}},
      {"a row scale below the tolerance fails", 2, {below, 0, 0, 1}, 0, 1, {1, 0, 0, 1}, {below, 0, 0, 1}},
      {"a best ratio at the tolerance passes", 2, {tol, 1, 0, 1}, 0, 0, {inv_tol, -inv_tol, 0, 1}, {1, inv_tol, 0, 1}},
      {"a best ratio below the tolerance fails", 2, {below, 1, 0, 1}, 0, 1, {1, 0, 0, 1}, {below, 1, 0, 1}},
      {"a last diagonal at the tolerance passes", 2, {1, 0, 1, tol}, 0, 0, {1, 0, -inv_tol, inv_tol}, {1, 0, 0, 1}},
      {"a last diagonal below the tolerance fails", 2, {1, 0, 1, below}, 0, 1, {1, 0, -1, 1}, {1, 0, 0, below}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> A = column_major(c.a, c.n);
    std::vector<float> B(A.size(), -7.0f);  // whatever B holds on entry is ignored
    std::int32_t ISING = c.ising_in;
    numeric::INVERSE(A.data(), B.data(), c.n, ISING);
    EXPECT_EQ(c.ising_out, ISING);
    EXPECT_EQ(bits_of(c.b), row_bits(B, c.n));
    EXPECT_EQ(bits_of(c.a_after), row_bits(A, c.n));
  }
}

TEST(Inverse, LeavesOnesOnTheDiagonalOfAAfterSuccess) {
  // A general matrix: the product with B is the identity to 32-bit accuracy,
  // and A is not restored.
  const int n = 3;
  const std::vector<float> rows = {4, -2, 1, 3, 6, -4, 2, 1, 8};
  std::vector<float> A = column_major(rows, n);
  std::vector<float> B(A.size());
  std::int32_t ISING = 0;
  numeric::INVERSE(A.data(), B.data(), n, ISING);
  ASSERT_EQ(0, ISING);
  for (int i = 0; i < n; ++i) EXPECT_EQ(1.0f, A[static_cast<std::size_t>(i + i * n)]) << "row " << i + 1;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) {
        sum += static_cast<double>(rows[static_cast<std::size_t>(i * n + k)]) *
               static_cast<double>(B[static_cast<std::size_t>(k + j * n)]);
      }
      // Entries of order 1 with a few 32-bit roundings each: 1e-6 is a few
      // units in the last place of a 32-bit real.
      EXPECT_NEAR(i == j ? 1.0 : 0.0, sum, 1e-6) << "(" << i + 1 << ", " << j + 1 << ")";
    }
  }
}

}  // namespace
