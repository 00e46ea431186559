// The active routines of the calling thread, innermost first, for the
// traceback of a severe error report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os {

struct Frame {
  std::string image;    // file name of the program or library, "" if unknown
  std::uint32_t pc;     // code address relative to the image's load address
  std::string routine;  // unqualified routine name, "" if unknown
};

// Skips the `skip` innermost frames (the reporting machinery itself).
std::vector<Frame> walk_stack(int skip);

}  // namespace os
