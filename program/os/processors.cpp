/*
 * Counts the CPUs set in this process's affinity mask; a failed query counts as 1.
 */
#include "os/processors.h"

#include <sched.h>

namespace os {

int usable_processor_count() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return 1;
  const int count = CPU_COUNT(&mask);
  return count > 0 ? count : 1;
}

}  // namespace os
