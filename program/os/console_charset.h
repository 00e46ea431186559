// Whether the console can show UTF-8: standard output is a terminal and the
// user's locale (LC_ALL, LC_CTYPE, LANG) names the UTF-8 character set.
#pragma once

namespace os {

bool standard_output_is_utf8_terminal();

}  // namespace os
