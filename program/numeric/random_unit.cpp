// RANDOM_UNIT: a 32-bit linear congruential generator.
//
// Method: SEED = SEED * 69069 + 1 modulo 2^32, its bits taken as an unsigned
// number; the draw is the top 24 bits of the new state times 2^-24. The
// multiplier and the increment give the full period of 2^32 states.
//
// Special cases: the draw is 0 exactly when the new state is below 256, and
// 1 - 2^-24 (the largest) when it is 4294967040 or more; 1 is never returned.
//
// Accuracy: exact. A 24-bit integer and its scaling by 2^-24 are both
// representable as 32-bit reals, so no rounding takes place.
#include "numeric/random_unit.h"

namespace numeric {

namespace {

constexpr std::uint32_t kMultiplier = 69069u;
constexpr std::uint32_t kIncrement = 1u;
constexpr float kTwoToMinus24 = 0x1p-24f;

}  // namespace

float RANDOM_UNIT(std::int32_t& SEED) {
  const std::uint32_t state = static_cast<std::uint32_t>(SEED) * kMultiplier + kIncrement;
  SEED = static_cast<std::int32_t>(state);
  return static_cast<float>(state >> 8) * kTwoToMinus24;
}

}  // namespace numeric
