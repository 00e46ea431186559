/*
 * Holds the storage behind the driver's tables, the extents that size them, and the wrapping
 * factorial used for NFACT.
 */
#include "driver/tables.h"

#include "textio/error_texts.h"
#include "textio/fatal_report.h"

namespace driver {

RealTable::RealTable(std::int64_t size) : size_(size) {
  // A size of zero or less leaves the table with no storage.
  if (size <= 0) return;
  // calloc hands out zero pages that are only touched when used.
  void* storage = std::calloc(static_cast<std::size_t>(size), sizeof(float));
  // A failed allocation ends the run through the fatal report instead of returning.
  if (storage == nullptr) textio::FATAL_REPORT(textio::kInsufficientMemory, nullptr);
  data_.reset(static_cast<float*>(storage));
}

TableExtents table_extents(std::int32_t nphase) {
  std::int64_t phases = nphase > 0 ? nphase : 0;
  // For three phases this gives 2 × 3 × 2 = 12.
  std::int64_t boundary = phases >= 2 ? 2 * phases * (phases - 1) : 0;
  return {phases, boundary};
}

std::int32_t factorial_wrapping(std::int32_t nphase) {
  std::uint32_t product = 1;
  std::uint32_t factor = 1;
  // The product wraps in unsigned arithmetic. For example, nphase = 4 gives 1 × 1 × 2 × 3 × 4 =
  // 24.
  for (std::int32_t k = 0; k < nphase; ++k) {
    product *= factor;
    factor += 1;
  }
  return static_cast<std::int32_t>(product);
}

}  // namespace driver
