#include "cli/memory_reserve.h"

#include <cstdlib>
#include <new>

namespace cli {

namespace {

// Above the allocator's threshold for a mapping of its own, so that freeing
// it returns the address space to the system, which is what a limit on it
// (ulimit -v) counts.
constexpr std::size_t kReserveBytes = std::size_t(1) << 20;
void* reserve = nullptr;

void give_back_reserve() {
  std::free(reserve);
  reserve = nullptr;
  // The allocation that failed fails still: the run ends, in an orderly way.
  throw std::bad_alloc();
}

}  // namespace

void keep_memory_reserve() {
  if (reserve == nullptr) reserve = std::malloc(kReserveBytes);
  std::set_new_handler(give_back_reserve);
}

}  // namespace cli
