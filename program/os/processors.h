// How many processors this process may run on.
#pragma once

namespace os {

// The processors in this process's CPU affinity mask (taskset, cgroups'
// cpusets), at least 1.
int usable_processor_count();

}  // namespace os
