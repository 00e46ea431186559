// Free-format output: one write operation turns an ordered list of items
// (texts, 32-bit integers, 32-bit reals) into records on a unit.
#pragma once

#include <cstdint>
#include <span>

#include "textio/record_layout.h"

namespace textio {

// One write operation on `unit` (-1 the console, 20 the results file),
// connecting the unit first when it is not. Each record reaches the system in
// one write the moment it is complete, so every prompt is visible before the
// read that follows it and an interrupted run keeps the rows it wrote.
// A failed write ends the run with its severe report.
void FREE_WRITE(std::int32_t unit, std::span<const WriteItem> items);

}  // namespace textio
