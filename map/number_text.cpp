/*
 * Turns doubles into table text: NaN becomes empty or "open", infinities are spelled out, and
 * other values use shortest or printf's %g.
 */
#include "map/number_text.h"

#include <cmath>
#include <cstdio>

#include "map/map_tables.h"

namespace mapcli {

std::string table_number(double value) {
  if (std::isnan(value)) return "";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return shortest(value);
}

std::string readable(double value, int digits) {
  if (std::isnan(value)) return "open";
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

}  // namespace mapcli
