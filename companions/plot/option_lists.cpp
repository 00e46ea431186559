#include "plot/option_lists.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "plot/plot_options.h"

namespace plot {

namespace {

constexpr double kLargestPageSide = 10000.0;

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(trimmed(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::optional<double> number(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::array<std::string, 2>> parse_component_names(std::string_view text) {
  const std::vector<std::string_view> parts = split(text, ',');
  if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) return std::nullopt;
  return std::array<std::string, 2>{std::string(parts[0]), std::string(parts[1])};
}

std::optional<std::array<double, 2>> parse_molar_masses(std::string_view text) {
  const std::vector<std::string_view> parts = split(text, ',');
  if (parts.size() != 2) return std::nullopt;
  std::array<double, 2> masses{};
  for (std::size_t k = 0; k < 2; ++k) {
    const std::optional<double> mass = number(parts[k]);
    if (!mass || !std::isfinite(*mass) || !(*mass > 0.0)) return std::nullopt;
    masses[k] = *mass;
  }
  return masses;
}

std::optional<PageSize> parse_page_size(std::string_view text) {
  const std::vector<std::string_view> parts = split(text, 'x');
  if (parts.size() != 2) return std::nullopt;
  double sides[2] = {0.0, 0.0};
  for (std::size_t k = 0; k < 2; ++k) {
    if (parts[k].empty() || parts[k].find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const std::optional<double> side = number(parts[k]);
    if (!side || *side > kLargestPageSide) return std::nullopt;
    sides[k] = *side;
  }
  if (sides[0] < kSmallestPageWidth || sides[1] < kSmallestPageHeight) return std::nullopt;
  return PageSize{sides[0], sides[1]};
}

}  // namespace plot
