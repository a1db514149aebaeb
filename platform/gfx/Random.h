#pragma once
#include <cstdint>

namespace gfx {

// The kit's random-number generator: one sequence for the whole program, fixed by its seed.
void RandomSeed(uint32_t seed);
// The next number of the sequence, 0 to 2^31 - 1.
uint32_t Random();

}  // namespace gfx
