// A whole input stream read into memory, for the companions' inputs (a map,
// a results file), which are read once and whole.
#pragma once

#include <cstdio>
#include <string>

namespace files {

struct StreamContents {
  std::string bytes;
  int error = 0;  // errno of a failed read, 0 when the stream ended normally
};

// Reads `file` to its end; the caller opens and closes it.
StreamContents read_to_end(std::FILE* file);

}  // namespace files
