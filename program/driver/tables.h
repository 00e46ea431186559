// The driver's tables: one-dimensional storage of 32-bit reals indexed from 1,
// created once after the number of phases is known and kept for the run.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace driver {

class RealTable {
 public:
  RealTable() = default;
  // Zero-filled. A table that cannot be created ends the run with error 41.
  explicit RealTable(std::int64_t size);

  float& operator()(std::int64_t k) { return data_.get()[k - 1]; }
  float operator()(std::int64_t k) const { return data_.get()[k - 1]; }
  float* data() { return data_.get(); }
  const float* data() const { return data_.get(); }
  std::int64_t size() const { return size_; }

 private:
  struct Release {
    void operator()(float* p) const { std::free(p); }
  };
  std::unique_ptr<float, Release> data_;
  std::int64_t size_ = 0;
};

// The extents of the tables for a number of phases (a negative extent is 0).
struct TableExtents {
  std::int64_t phases;    // NPHASE
  std::int64_t boundary;  // BOUND and ROW
};

// BOUND and ROW never hold more than 2*NPHASE*(NPHASE - 1) values, so they are
// sized by that bound (computed in 64 bits) rather than NFACT*NPHASE, which is
// hundreds of megabytes for ten phases and wraps for twelve.
TableExtents table_extents(std::int32_t nphase);

// 1 x 2 x ... x NPHASE in 32-bit arithmetic, wrapping on overflow; 1 when
// NPHASE is below 1.
std::int32_t factorial_wrapping(std::int32_t nphase);

}  // namespace driver
