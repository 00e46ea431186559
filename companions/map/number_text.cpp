#include "map/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "map/map_tables.h"

namespace mapcli {

std::string table_number(double value) {
  if (std::isnan(value)) return "";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return shortest(value);
}

std::string one_less(double y) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, y, std::chars_format::scientific);
  const std::string scientific(text, written.ptr);
  const std::size_t e = scientific.find('e');
  std::string digits = scientific.substr(0, e);
  if (digits.size() > 1) digits.erase(1, 1);  // the point after the first digit
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  // y = D·10^(exponent − n + 1) for the n digits D, so 1 − y is −exponent − 1
  // nines followed by the n digits of 10^n − D.
  std::uint64_t power = 1;
  for (std::size_t k = 0; k < digits.size(); ++k) power *= 10;
  std::string tail = std::to_string(power - std::stoull(digits));
  tail.insert(0, digits.size() - tail.size(), '0');
  while (tail.back() == '0') tail.pop_back();
  return "0." + std::string(std::size_t(-exponent - 1), '9') + tail;
}

std::string readable(double value, int digits) {
  if (std::isnan(value)) return "open";
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

}  // namespace mapcli
