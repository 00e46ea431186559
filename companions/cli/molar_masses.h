// --masses MA,MB: the molar masses of A and B in g/mol, read alike by both
// companions. Each says what is wrong in its own words (the map names the
// part at fault, the plot gives one example), from the fault found here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

struct MolarMasses {
  double A = 0.0;  // g/mol
  double B = 0.0;
};

enum class MassesFault {
  none,
  not_two,         // not exactly two parts separated by a comma
  not_a_number,    // a part is no finite number; `part` says which
  not_above_zero,  // a mass at or below 0
};

struct MassesReading {
  std::optional<MolarMasses> masses;  // when fault is none
  MassesFault fault = MassesFault::none;
  std::string part;  // the part that is no number, blanks trimmed
};

// Two comma-separated parts, each a finite number above 0 once the blanks
// around it are trimmed.
MassesReading read_molar_masses(std::string_view text);

}  // namespace cli
