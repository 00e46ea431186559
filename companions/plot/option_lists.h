// The comma-separated values of the command line: two component names
// ("Pb,Sn"), two molar masses ("207.2,118.71"), a page size ("800x600").
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "plot/picture_file.h"

namespace plot {

// Exactly two names, each non-empty after the blanks around it are trimmed.
std::optional<std::array<std::string, 2>> parse_component_names(std::string_view text);

// Exactly two decimal numbers, each finite and above zero (g/mol).
std::optional<std::array<double, 2>> parse_molar_masses(std::string_view text);

// "WIDTHxHEIGHT", two whole numbers from kSmallestPage... to 10000.
std::optional<PageSize> parse_page_size(std::string_view text);

}  // namespace plot
