// A value or an even series of values as --at, --activities and --liquidus
// take them: "40", or "0:100:2.5", from 0 to 100 by 2.5 (both ends included
// where the step meets the end).
#pragma once

#include <string>
#include <vector>

namespace mapcli {

// The most values one series may hold: a mistyped step must not start a
// run of millions of points.
inline constexpr std::size_t kMostSeriesValues = 100000;

// The values `text` gives; throws cli::UsageError naming `option` for a value
// that is not a number, a step not above 0, an end below the start, or more
// than kMostSeriesValues values.
std::vector<double> series_values(const std::string& option, const std::string& text);

}  // namespace mapcli
