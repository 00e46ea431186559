// Free-format input: one read operation fills an ordered list of 32-bit
// integer and 32-bit real items from the lines of a unit.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

namespace textio {

using ReadItem = std::variant<std::int32_t*, float*>;

// One read operation on `unit` (the console input, -4). Starts on a fresh
// line, takes as many lines as it needs, and returns with every item handled.
// An item that gets a null value, or comes after a "/", keeps what it held.
// Bad input or a failed read ends the run with its severe report.
void FREE_READ(std::int32_t unit, std::span<const ReadItem> items);

}  // namespace textio
