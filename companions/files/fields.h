// The fields of a line of input, as the companions' lists and records have
// them: split at every separator, so that empty fields stay visible and a
// reader can say where one is missing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace files {

// "a,,b" gives {"a", "", "b"}; an empty text gives one empty field.
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace files
