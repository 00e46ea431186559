// The restart generator: its states and draws bit for bit, and the extremes
// of a draw.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "numeric/random_unit.h"

namespace {

struct Case {
  const char* name;
  std::int32_t seed;
  std::uint32_t states[4];  // SEED after each draw, its bits as an unsigned number
  float draws[4];
};

TEST(RandomUnit, DrawsTheSameSequenceBitForBit) {
  const Case cases[] = {
      {"a search started in the first second after midnight (seed 0) draws 0 first",
       0,
       {1u, 69070u, 475628535u, 3277404108u},
       {0.0f, 1.60336494e-05f, 0.11074084f, 0.76308006f}},
      {"a search started at noon (seed 43200)",
       43200,
       {2983780801u, 1340380302u, 707013559u, 3236318348u},
       {0.694715559f, 0.312081575f, 0.164614379f, 0.753514051f}},
      {"a state of all ones gives the largest draw, 1 - 2^-24",
       -1271221770,  // 3023745526 * 69069 + 1 = 2^32 - 1 modulo 2^32
       {4294967295u, 4294898228u, 3819476901u, 1968820258u},
       {0x1.fffffep-1f, 0x1.fffde4p-1f, 0x1.c7512ep-1f, 0x1.d5674p-2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t SEED = c.seed;
    for (int k = 0; k < 4; ++k) {
      const float draw = numeric::RANDOM_UNIT(SEED);
      EXPECT_EQ(c.states[k], static_cast<std::uint32_t>(SEED)) << "draw " << k + 1;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(c.draws[k]), std::bit_cast<std::uint32_t>(draw))
          << "draw " << k + 1 << ": " << draw;
    }
  }
}

}  // namespace
