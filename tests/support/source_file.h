// A file of the source tree, whole, as the tests read the shipped examples.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace maptest {

// `path` is relative to the source tree's top.
inline std::string source_text(const std::string& path) {
  std::ifstream in(std::string(PHASEDIAGRAM_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

}  // namespace maptest
