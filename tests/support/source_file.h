// Files of the source tree as the tests read them: the shipped examples and
// databases, the manual pages, and the hand-made inputs in tests/fixtures/.
#pragma once

#include <string>

namespace test_support {

// The whole file at `relative`, a path from the source tree's top. A file
// that cannot be read throws: a test must not run on an empty input by
// mistake.
std::string source_file(const std::string& relative);

}  // namespace test_support
