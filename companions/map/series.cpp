#include "map/series.h"

#include <cmath>

#include "cli/command_line.h"
#include "cli/numbers.h"

namespace mapcli {

namespace {

// A step that meets the end within this share of itself has met it: 0.1 is
// no exact double, and ten of them must still reach 1.
constexpr double kStepSlack = 1e-9;

double number_in(const std::string& option, const std::string& text) {
  const std::optional<double> value = cli::finite_number(text);
  if (!value) throw cli::UsageError(option + ": \"" + text + "\" is not a number");
  return *value;
}

}  // namespace

std::vector<double> series_values(const std::string& option, const std::string& text) {
  const std::size_t first = text.find(':');
  if (first == std::string::npos) return {number_in(option, text)};
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string::npos || text.find(':', second + 1) != std::string::npos)
    throw cli::UsageError(option + ": \"" + text + "\" is not FROM:TO:STEP");
  const double from = number_in(option, text.substr(0, first));
  const double to = number_in(option, text.substr(first + 1, second - first - 1));
  const double step = number_in(option, text.substr(second + 1));
  if (!(step > 0.0)) throw cli::UsageError(option + ": the step of " + text + " must be above 0");
  if (to < from) throw cli::UsageError(option + ": " + text + " ends below its start");
  const double steps = std::floor((to - from) / step + kStepSlack);
  if (steps + 1.0 > double(kMostSeriesValues))
    throw cli::UsageError(option + ": " + text + " gives more than " + std::to_string(kMostSeriesValues) + " values");
  std::vector<double> values;
  for (std::size_t k = 0; k <= std::size_t(steps); ++k) values.push_back(from + double(k) * step);
  // The end itself, where the steps meet it, rather than its rounding.
  if (std::fabs(values.back() - to) <= kStepSlack * step) values.back() = to;
  return values;
}

}  // namespace mapcli
