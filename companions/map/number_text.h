// Numbers in the map's tables: the shortest form that reads back, an open
// (unsolved) value as empty, and fixed widths for people.
#pragma once

#include <string>

namespace mapcli {

// shortest(value), "" for NaN, "-inf"/"inf" for infinities.
std::string table_number(double value);

// 1 − y written out exactly from y's shortest digits, for a composition so
// near 1 that the double x no longer holds its complement: y = 5.65e-135
// gives "0.999…99435" (134 nines, then 435). y must lie in (0, 1e-3).
std::string one_less(double y);

// printf's %.{digits}g, "open" for NaN.
std::string readable(double value, int digits = 8);

}  // namespace mapcli
