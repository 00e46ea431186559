// The numbers of the companions' command lines, read one way in both: a
// number is the whole text in C's decimal form (no blanks, no sign of its own
// beyond C's, no unit). Lists are split with files::split.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The real number that is the whole of `text`, finite or not; nothing for an
// empty text, trailing characters or one out of a double's range.
std::optional<double> real_number(std::string_view text);

// real_number, and finite.
std::optional<double> finite_number(std::string_view text);

// The int that is the whole of `text`, in decimal; nothing otherwise.
std::optional<int> whole_number(std::string_view text);

// `text` without the blanks and tabs around it.
std::string_view trimmed(std::string_view text);

// Whether `text` is UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF. Names given on the command line reach JSON, which holds UTF-8
// only.
bool valid_utf8(std::string_view text);

}  // namespace cli
