#include "files/whole_stream.h"

#include <cerrno>

namespace files {

StreamContents read_to_end(std::FILE* file) {
  StreamContents contents;
  char buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.bytes.append(buffer, count);
  if (std::ferror(file) != 0) contents.error = errno;
  return contents;
}

}  // namespace files
