#include "plot/option_lists.h"

#include <vector>

#include "cli/numbers.h"
#include "files/fields.h"
#include "plot/plot_options.h"

namespace plot {

namespace {

constexpr double kLargestPageSide = 10000.0;

// The parts between separators, each without the blanks around it.
std::vector<std::string> trimmed_parts(std::string_view text, char separator) {
  std::vector<std::string> parts = files::split(text, separator);
  for (std::string& part : parts) part = std::string(cli::trimmed(part));
  return parts;
}

}  // namespace

std::optional<std::array<std::string, 2>> parse_component_names(std::string_view text) {
  const std::vector<std::string> parts = trimmed_parts(text, ',');
  if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) return std::nullopt;
  return std::array<std::string, 2>{parts[0], parts[1]};
}

std::optional<PageSize> parse_page_size(std::string_view text) {
  const std::vector<std::string> parts = trimmed_parts(text, 'x');
  if (parts.size() != 2) return std::nullopt;
  double sides[2] = {0.0, 0.0};
  for (std::size_t k = 0; k < 2; ++k) {
    if (parts[k].empty() || parts[k].find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::optional<double> side = cli::real_number(parts[k]);
    if (!side || *side > kLargestPageSide) return std::nullopt;
    sides[k] = *side;
  }
  if (sides[0] < kSmallestPageWidth || sides[1] < kSmallestPageHeight) return std::nullopt;
  return PageSize{sides[0], sides[1]};
}

}  // namespace plot
