#include "source_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

std::string source_file(const std::string& relative) {
  std::ifstream in(std::string(PHASEDIAGRAM_SOURCE_DIR) + "/" + relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + relative + " of the source tree");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace test_support
