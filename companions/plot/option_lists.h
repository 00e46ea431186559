// The comma-separated values of the plot's command line: two component names
// ("Pb,Sn") and a page size ("800x600"). The molar masses are read by the
// companions' shared parser (cli/molar_masses.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "plot/picture_file.h"

namespace plot {

// Exactly two names, each non-empty after the blanks around it are trimmed.
std::optional<std::array<std::string, 2>> parse_component_names(std::string_view text);

// "WIDTHxHEIGHT", two whole numbers from kSmallestPage... to 10000.
std::optional<PageSize> parse_page_size(std::string_view text);

}  // namespace plot
