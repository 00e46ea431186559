// Numbers in the map's tables: the shortest form that reads back, an open
// (unsolved) value as empty, and fixed widths for people.
#pragma once

#include <string>

namespace mapcli {

// shortest(value), "" for NaN, "-inf"/"inf" for infinities.
std::string table_number(double value);

// printf's %.{digits}g, "open" for NaN.
std::string readable(double value, int digits = 8);

}  // namespace mapcli
