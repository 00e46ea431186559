// Text from the command line or an input file made fit to draw: every canvas
// and the text measure see the same characters.
#pragma once

#include <string>
#include <string_view>

namespace plot {

// Well-formed UTF-8: a byte that does not start a well-formed sequence (a
// title typed in a legacy code page) becomes U+FFFD, a control character
// (below 0x20, and 0x7F) a blank.
std::string clean_text(std::string_view text);

}  // namespace plot
