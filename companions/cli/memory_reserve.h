// Running out of memory ends a companion with "not enough memory", never with
// an abort: a failed allocation throws std::bad_alloc, and what runs while it
// unwinds (destructors that allocate, the message itself) needs memory too.
// A reserve set aside at the start is given back at the first failure, so
// that the unwinding finds some.
#pragma once

namespace cli {

// Sets the reserve aside; once, at the start of main.
void keep_memory_reserve();

}  // namespace cli
