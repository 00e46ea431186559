// The random source of the search's restarts.
#pragma once

#include <cstdint>

namespace numeric {

// Advances SEED (the caller's whole generator state) and returns a uniform
// draw k * 2^-24, k in 0..2^24-1: a value in [0, 1 - 2^-24].
float RANDOM_UNIT(std::int32_t& SEED);

}  // namespace numeric
