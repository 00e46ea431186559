// Lines of a results file for the tests, laid out as the program writes them,
// so a test states its rows by their numbers' texts and not by blank counts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace results_lines {

// One line from its fields' texts: a fixed-form number ("900.0000") is
// right-aligned in 11 columns and followed by 4 blanks, an exponent-form one
// ("5.0000001E-02") is right-aligned in 15 columns, a word ("NaN",
// "-Infinity") follows one blank. The line ends with `end`.
inline std::string line(std::initializer_list<std::string_view> fields, std::string_view end = "\r\n") {
  std::string out;
  for (const std::string_view text : fields) {
    const bool word = text.find_first_of("NI") != std::string_view::npos;
    const bool exponent = !word && text.find('E') != std::string_view::npos;
    std::string field;
    if (word) {
      field = " " + std::string(text);
    } else if (exponent) {
      field = std::string(15 - text.size(), ' ') + std::string(text);
    } else {
      field = std::string(11 - text.size(), ' ') + std::string(text);
    }
    field.resize(15, ' ');
    out += field;
  }
  out += end;
  return out;
}

}  // namespace results_lines
